/*
 * Passes the arguments to RunFromCommandLine, whose result becomes the exit code.
 */
#include "app/Runner.h"

int main(int argc, char** argv) {
    return powerlane::RunFromCommandLine(argc, argv);
}
