/*
 * Program entry: passes the command line to SplitterMain and returns its status.
 */
#include "splitter_main.h"

int main(int argc, char** argv) {
    return ostrand::SplitterMain(argc, argv);
}
