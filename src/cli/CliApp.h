// The command line of velmorax-cli: its commands, their options and help, and the mapping of
// every outcome to an exit status (0 success, 1 not valid / a check failed, 2 bad input).
#pragma once

#include <ostream>

namespace velmorax {

// Parses the arguments, runs the command and returns the exit status. Results go to out;
// a bad input gets one line on err.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace velmorax
