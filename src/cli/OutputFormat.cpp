#include "OutputFormat.h"

#include <cerrno>
#include <cstring>

#include "CliError.h"
#include "DecimalInput.h"

namespace velmorax {

void ParseOutputFormat(const std::string& text, TOutputFormat& format) {
  if (text == "text") {
    format = ofText;
  } else if (text == "json") {
    format = ofJson;
  } else {
    std::string quoted;
    QuoteForMessage(text, quoted);
    throw EBadInput("--format: " + quoted + " is not a format; use text or json");
  }
}

void FlushOutput(std::ostream& out) {
  errno = 0;
  out.flush();
  if (out.good()) return;
  // Standard output's buffer is flushed by the C library, which leaves the reason in errno.
  const int error = errno;
  throw EBadInput(std::string("standard output: cannot write: ") +
                  (error != 0 ? std::strerror(error) : "write error"));
}

}  // namespace velmorax
