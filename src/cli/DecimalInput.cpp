/*
 * Reads user-supplied decimal integers strictly and turns any refusal into an EBadInput line that
 * names the field first. Any part of the input echoed back passes through AppendEscaped, so
 * control bytes, non-ASCII bytes, quotes and backslashes print as \xNN and long texts are cut.
 * ParseDecimalField checks the length before scanning characters, then converts the text with
 * DecimalStringToBig. ParseBoundedCount drops leading zeros before converting, so that std::stoll
 * never sees a value too large for int64_t.
 */
#include "DecimalInput.h"

#include <cstdio>

#include "CliError.h"

namespace velmorax {

namespace {

// Echoes of a bad value are cut shorter than escaped library texts and file names.
constexpr size_t kMaxQuotedBytes = 40;
constexpr size_t kMaxEscapedBytes = 300;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A byte that could move a terminal's cursor, change its colours or break the quoting.
bool NeedsEscape(unsigned char byte) {
  return byte < 0x20 || byte >= 0x7F || byte == '"' || byte == '\\';
}

// Appends the first limit bytes of text, escaped, and "..." when text is longer.
void AppendEscaped(const std::string& text, size_t limit, std::string& shown) {
  // Only the first limit bytes are shown; for example, a 45-byte text quoted under the limit of 40
  // shows 40 bytes followed by "...".
  const size_t count = text.size() < limit ? text.size() : limit;
  for (size_t i = 0; i < count; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (NeedsEscape(byte)) {
      char escaped[8];
      // "\xNN" takes four characters plus the terminator, so the 8-byte buffer has room to spare.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += static_cast<char>(byte);
    }
  }
  if (count < text.size()) shown += "...";
}

}  // namespace

void EscapeForMessage(const std::string& text, std::string& shown) {
  shown.clear();
  AppendEscaped(text, kMaxEscapedBytes, shown);
}

void QuoteForMessage(const std::string& text, std::string& quoted) {
  quoted.assign(1, '"');
  AppendEscaped(text, kMaxQuotedBytes, quoted);
  quoted += "\"";
}

void ShowForMessage(const std::string& text, std::string& shown) {
  // An empty text is never plain, so it is shown as a visible "" rather than as nothing.
  bool plain = !text.empty();
  for (char c : text) plain = plain && !NeedsEscape(static_cast<unsigned char>(c));
  if (plain) {
    shown = text;
  } else {
    QuoteForMessage(text, shown);
  }
}

void ParseDecimalField(const std::string& field, const std::string& text, TSignRule rule,
                       TBigInt& value) {
  if (text.empty()) throw EBadInput(field + ": is empty; expected a decimal integer");
  const bool negative = text[0] == '-';
  const size_t firstDigit = negative ? 1 : 0;
  // A lone "-" gives a digitCount of 0, which makes wellFormed false below.
  const size_t digitCount = text.size() - firstDigit;
  // The length test comes before the character scan so that an enormous text is turned
  // away without being walked.
  if (digitCount > kMaxDecimalDigits) {
    throw EBadInput(field + ": has " + std::to_string(digitCount) +
                    " characters; values are limited to " + std::to_string(kMaxDecimalDigits) +
                    " decimal digits");
  }
  bool wellFormed = digitCount > 0;
  for (size_t i = firstDigit; i < text.size() && wellFormed; ++i) wellFormed = IsDigit(text[i]);
  if (!wellFormed) {
    std::string quoted;
    QuoteForMessage(text, quoted);
    throw EBadInput(field + ": " + quoted +
                    " is not a decimal integer (digits only, with an optional leading \"-\")");
  }
  DecimalStringToBig(text, value);
  // A "-0" input yields zero with Sign 0. Forcing Sign to 1 makes it a positive zero, so
  // srNonNegative accepts it.
  const bool zero = value.Limbs[0] == 1 && value.Limbs[1] == 0;
  if (zero) value.Sign = 1;
  // Sign 0 marks a negative value.
  if (rule == srNonNegative && value.Sign == 0) {
    throw EBadInput(field + ": must not be negative");
  }
}

void ParseBoundedCount(const std::string& field, const std::string& text, int64_t minimum,
                       int64_t maximum, int64_t& value) {
  const std::string range = std::to_string(minimum) + " to " + std::to_string(maximum);
  if (text.empty()) throw EBadInput(field + ": is empty; expected a number from " + range);
  bool digitsOnly = true;
  for (char c : text) digitsOnly = digitsOnly && IsDigit(c);
  if (!digitsOnly) {
    std::string quoted;
    QuoteForMessage(text, quoted);
    throw EBadInput(field + ": " + quoted + " is not a number from " + range);
  }
  // Leading zeros are harmless; the significant digits decide whether it can be in range.
  const size_t firstSignificant = text.find_first_not_of('0');
  const std::string significant =
      firstSignificant == std::string::npos ? "0" : text.substr(firstSignificant);
  // At most 18 digits is always below the int64_t maximum (19 digits), so std::stoll cannot
  // overflow. A longer count can't lie in any int64_t range passed here.
  if (significant.size() > 18) throw EBadInput(field + ": must be from " + range);
  value = std::stoll(significant);
  if (value < minimum || value > maximum) {
    throw EBadInput(field + ": " + significant + " is out of range; must be from " + range);
  }
}

}  // namespace velmorax
