# The web page's code in Node.js, without a browser or the web build: its lint, and the unit
# tests of its logic (tests/web/*.test.js).
gc_shelltest(web_lint web_node.sh lint)
gc_shelltest(web_unit web_node.sh unit)
