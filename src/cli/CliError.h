// The one way a command refuses its input: a single line for standard error, exit status 2.
#pragma once

#include <stdexcept>
#include <string>

namespace velmorax {

// A bad input (option, file, value) with the line that tells the user what to fix. The
// line names the option, file or field first, so that a script's log says where to look.
class EBadInput : public std::runtime_error {
 public:
  explicit EBadInput(const std::string& message) : std::runtime_error(message) {}
};

// Exit statuses shared by every command.
constexpr int kExitSuccess = 0;
constexpr int kExitNegative = 1;  // "not valid" (verify) or a failed check (check)
constexpr int kExitBadInput = 2;

}  // namespace velmorax
