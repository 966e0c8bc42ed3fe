// Terminal capabilities in the web build: none. Standard output is the page, a character
// device that is never a terminal, and there is no terminfo database to read.
#include "app/terminal.h"

TERM_CAPS TERM_PROBE(int) {
    return TERM_CAPS{{"", 0}, {"", 0}, {"", 0}};
}
