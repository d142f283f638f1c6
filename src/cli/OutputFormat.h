// The two output forms every command offers: labelled text for people, JSON for programs.
#pragma once

#include <cstdint>
#include <string>

namespace velmorax {

enum TOutputFormat : uint8_t { ofText, ofJson };

// format := the form named by text ("text" or "json"); throws EBadInput("--format: ...")
// for any other name.
void ParseOutputFormat(const std::string& text, TOutputFormat& format);

}  // namespace velmorax
