#pragma once

#include <string>
#include <vector>

namespace orvando::test {

// What a program run left: its exit status (-1 when it did not exit normally, 127 when it
// could not be started) and everything it wrote.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs argv[0], looked for on the run's PATH unless it names a folder, with standard input from
// /dev/null. Each entry of `environment` changes this process's environment for the run:
// "NAME=VALUE" sets NAME, "NAME" alone takes it away.
ProgramRun RunProgram(const std::vector<std::string>& argv,
                      const std::vector<std::string>& environment = {});

// The whole run as one text for failure messages: the status and both outputs.
std::string Describe(const ProgramRun& run);

}  // namespace orvando::test
