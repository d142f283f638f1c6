// Reading the files a command is given (parameter sets, messages), bounded in size.
#pragma once

#include <cstddef>
#include <string>

namespace velmorax {

// content := the whole of the file at path ("-" reads standard input). Throws
// EBadInput("<option> <path>: ...") when it cannot be opened or read, is a directory, or
// holds more than maxBytes bytes.
void ReadInputFile(const std::string& option, const std::string& path, size_t maxBytes,
                   std::string& content);

}  // namespace velmorax
