#!/bin/bash
# The web page's code checked with Node.js, no browser: `web_node.sh lint` runs ESLint (from
# npm ci's node_modules) over the page's modules and their tests (unit and browser),
# `web_node.sh unit` runs the unit tests with Node's own test runner.
set -euo pipefail
cd "$SOURCE_DIR"
if ! command -v node >/dev/null; then
    echo "web_node: node is missing: run scripts/install-deps test, which installs it" >&2
    exit 1
fi
case "$1" in
lint)
    if [ ! -x node_modules/.bin/eslint ]; then
        echo "web_node: node_modules/.bin/eslint is missing: run scripts/install-deps test" \
             "(it runs npm ci)" >&2
        exit 1
    fi
    # Every script of the repository that eslint.config.js does not set apart.
    node_modules/.bin/eslint --max-warnings 0
    echo "web_node: the page's code is lint clean"
    ;;
unit)
    node --test tests/web/
    ;;
*)
    echo "usage: web_node.sh lint|unit" >&2
    exit 2
    ;;
esac
