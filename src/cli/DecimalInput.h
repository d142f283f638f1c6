// Strict reading of the decimal integers that come from options and parameter files.
#pragma once

#include <cstdint>
#include <string>

#include "velmorax/BigInt.h"

namespace velmorax {

// Longest decimal value accepted anywhere (about 4300 bits). Longer texts are refused
// before any conversion, so a pasted megabyte of digits costs nothing.
constexpr size_t kMaxDecimalDigits = 1300;

// Whether a field may hold a negative number.
enum TSignRule : uint8_t { srNonNegative, srAnySign };

// value := the integer written in text, which must be an optional "-" followed by 1 to
// kMaxDecimalDigits digits and nothing else ("-0" reads as a positive zero). Throws
// EBadInput("<field>: ...") for anything else, and for a negative value under srNonNegative.
void ParseDecimalField(const std::string& field, const std::string& text, TSignRule rule,
                       TBigInt& value);

// value := text as a decimal count in [minimum, maximum]; throws EBadInput("<field>: ...")
// for a text that is not plain digits or a number outside the range.
void ParseBoundedCount(const std::string& field, const std::string& text, int64_t minimum,
                       int64_t maximum, int64_t& value);

// quoted := text between double quotes, cut to a readable length, with control and
// non-ASCII bytes shown as \xNN, for echoing user input in an error line.
void QuoteForMessage(const std::string& text, std::string& quoted);

// shown := text with control bytes, bytes >= 0x7F, '"' and '\\' shown as \xNN, cut after
// 300 bytes ("..."): a text that carries bytes of an input (a library's error
// text, a file name) becomes safe to print on a terminal.
void EscapeForMessage(const std::string& text, std::string& shown);

// shown := text as it is when it holds only printable ASCII other than '"' and '\\',
// otherwise QuoteForMessage(text); for file names, which read best unquoted.
void ShowForMessage(const std::string& text, std::string& shown);

}  // namespace velmorax
