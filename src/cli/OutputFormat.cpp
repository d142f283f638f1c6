#include "OutputFormat.h"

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

}  // namespace velmorax
