// Messages arrive as UTF-8 (arguments, files); the signature works on UTF-16 code units, as
// the window's message field holds them.
#pragma once

#include <cstddef>
#include <string>

namespace velmorax {

// text := the UTF-16 code units of the UTF-8 bytes (a character above U+FFFF becomes a
// surrogate pair). ok := false, with badOffset the byte where the first malformed sequence
// starts, for overlong forms, encoded surrogates, values above U+10FFFF, stray or missing
// continuation bytes; text is then unspecified.
void DecodeUtf8(const std::string& bytes, std::u16string& text, bool& ok, size_t& badOffset);

}  // namespace velmorax
