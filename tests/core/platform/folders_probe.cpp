// Prints the program and home folder that Folders::Resolve chooses, one a line.
#include <cstdio>

#include "core/platform/folders.h"

int main(int argc, char** argv) {
    orvando::Folders folders = orvando::Folders::Resolve(argc > 1 ? argv[1] : "");
    std::printf("%s\n%s\n", folders.program.c_str(), folders.home.c_str());
    return 0;
}
