// Program entry of the gridcaster viewer: --help and --version are answered at once;
// without arguments everything happens in the application shell.
#include "app/options.h"
#include "app/shell.h"

int main(int argc, char** argv) {
    const int answered = SYS_OPTIONS(argc, argv);
    if (answered >= 0) return answered;
    return RUN();
}
