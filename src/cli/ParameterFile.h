// The parameter set as `generate` writes it and `sign`, `verify` and `check` read it: a JSON
// object with the keys p a b n h D Gx Gy X Rx Ry (numbers as decimal strings), or the text
// form, one "label : value" line per number with the window's labels.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "velmorax/BigInt.h"

namespace velmorax {

// Largest parameter file read: ten times the longest set that fits the digit limit.
constexpr size_t kMaxParameterFileBytes = 1 << 20;

enum TParameterField : uint8_t { pfP, pfA, pfB, pfN, pfH, pfD, pfGx, pfGy, pfX, pfRx, pfRy };
constexpr size_t kParameterFieldCount = 11;

// A parameter set; only the fields whose bit is set in Present hold a number.
struct TParameterSet {
  TBigInt P, A, B, N, H, D, Gx, Gy, X, Rx, Ry;
  uint32_t Present = 0;
};

// How a field is named in each format, and where it is held, in the order of output.
struct TParameterFieldInfo {
  TParameterField Field;
  const char* JsonKey;
  const char* TextLabel;
  TBigInt TParameterSet::*Member;
};
extern const std::array<TParameterFieldInfo, kParameterFieldCount> ParameterFields;

// The bit of a field in TParameterSet::Present and in the masks below.
constexpr uint32_t FieldBit(TParameterField field) {
  return 1u << field;
}

// True when the set holds the field.
inline bool HasField(const TParameterSet& set, TParameterField field) {
  return (set.Present & FieldBit(field)) != 0;
}

// Most sets one file may hold (what 'generate --count' writes at most).
constexpr int64_t kMaxParameterSets = 10000;

// set := the parameter set in the file at path, JSON when its first character other than
// blanks is "{", text otherwise. A file of several sets (JSON Lines, or text sets apart by
// blank lines, as 'generate --count' writes them) needs index, 1-based, to choose one;
// index 0 means none was given. Unknown JSON keys are ignored, unknown text labels refused;
// every known key present must hold a non-negative decimal integer (a JSON string or
// integer), Gx/Gy and Rx/Ry come in pairs, and every field in required must be present.
// Throws EBadInput("--params <path>...") naming the file, the key or line, and the fault.
// PEM and DER EC parameters and keys are read as well (see ReadKeyEncoding).
void ReadParameterFile(const std::string& path, uint32_t required, const std::string& command,
                       uint32_t index, TParameterSet& set);

// index := 0 when text is empty (no --index given), else the value of --index TEXT, 1 to
// kMaxParameterSets; throws EBadInput("--index: ...") for anything else.
void ParseSetIndex(const std::string& text, uint32_t& index);

// As ReadParameterFile on content already read; where ("--params <path>") starts every
// error line.
void ParseParameterText(const std::string& where, const std::string& content, uint32_t required,
                        const std::string& command, uint32_t index, TParameterSet& set);

// line := the set's present fields as one JSON object on one line (no line break), in the
// order p a b n h D Gx Gy X Rx Ry, numbers as decimal strings.
void FormatParameterSetJson(const TParameterSet& set, std::string& line);

// text := one "label : value" line per present field, in the same order, each ending "\n".
void FormatParameterSetText(const TParameterSet& set, std::string& text);

}  // namespace velmorax
