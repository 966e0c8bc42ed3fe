// Program entry of the gridcaster viewer: no arguments, no environment, no configuration.
// Everything happens in the application shell.
#include "app/shell.h"

int main() {
    return RUN();
}
