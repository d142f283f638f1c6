// The two output forms every command offers: labelled text for people, JSON for programs.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace velmorax {

enum TOutputFormat : uint8_t { ofText, ofJson };

// format := the form named by text ("text" or "json"); throws EBadInput("--format: ...")
// for any other name.
void ParseOutputFormat(const std::string& text, TOutputFormat& format);

// Flushes out; throws EBadInput("standard output: cannot write: <reason>") when anything
// written to it was lost (a full disk, a closed pipe), so a failure is never reported as
// success.
void FlushOutput(std::ostream& out);

}  // namespace velmorax
