// The lint of the web page's code: ESLint's recommended rules and a few of our own, over the
// page's modules (browser), their unit tests and this file (node), and the browser test and
// the web benchmark (both).
import js from "@eslint/js";
import globals from "globals";

export default [
    {ignores: ["build*/**", "node_modules/**"]},
    js.configs.recommended,
    {
        files: ["**/*.js"],
        languageOptions: {ecmaVersion: 2022, sourceType: "module"},
        rules: {
            "eqeqeq": "error",
            "no-var": "error",
            "prefer-const": "error",
            "no-implicit-globals": "error",
            "no-unused-vars": ["error", {caughtErrors: "none"}],
        },
    },
    {files: ["web/**/*.js"], languageOptions: {globals: globals.browser}},
    {files: ["tests/web/**/*.js", "eslint.config.js"], languageOptions: {globals: globals.node}},
    // The browser test, the web benchmark and the page's screenshot tool run in node and
    // hand functions to the page to run there.
    {files: ["tests/browser/**/*.js", "bench/**/*.js", "tools/page_screenshot.js"],
     languageOptions: {globals: {...globals.node, ...globals.browser}}},
];
