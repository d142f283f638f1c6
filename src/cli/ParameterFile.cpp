#include "ParameterFile.h"

#include <nlohmann/json.hpp>
#include <set>

#include "CliError.h"
#include "DecimalInput.h"
#include "InputFile.h"
#include "KeyFile.h"

namespace velmorax {

const std::array<TParameterFieldInfo, kParameterFieldCount> ParameterFields = {{
    {pfP, "p", "P", &TParameterSet::P},
    {pfA, "a", "a", &TParameterSet::A},
    {pfB, "b", "b", &TParameterSet::B},
    {pfN, "n", "n", &TParameterSet::N},
    {pfH, "h", "h", &TParameterSet::H},
    {pfD, "D", "D", &TParameterSet::D},
    {pfGx, "Gx", "Gx", &TParameterSet::Gx},
    {pfGy, "Gy", "Gy", &TParameterSet::Gy},
    {pfX, "X", "X", &TParameterSet::X},
    {pfRx, "Rx", "Rx", &TParameterSet::Rx},
    {pfRy, "Ry", "Ry", &TParameterSet::Ry},
}};

namespace {

const char* const kWhitespace = " \t\r\n";

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(kWhitespace);
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(kWhitespace);
  return text.substr(first, last - first + 1);
}

// The field a text label names; the JSON key "p" is accepted for the window's "P".
const TParameterFieldInfo* FieldForTextLabel(const std::string& label) {
  for (const TParameterFieldInfo& info : ParameterFields) {
    if (label == info.TextLabel || label == info.JsonKey) return &info;
  }
  return nullptr;
}

void StoreField(const TParameterFieldInfo& info, const std::string& where, const std::string& text,
                TParameterSet& set) {
  if (HasField(set, info.Field)) {
    throw EBadInput(where + ": " + info.JsonKey +
                    " is given twice (a parameter file holds one parameter set)");
  }
  ParseDecimalField(where, text, srNonNegative, set.*info.Member);
  set.Present |= FieldBit(info.Field);
}

void ReadJsonSet(const std::string& where, const std::string& content, TParameterSet& set) {
  // The parser keeps the last of two equal keys; a set whose readers could disagree on a
  // value is refused instead.
  std::set<std::string> keys;
  std::string repeatedKey;
  const auto noteKeys = [&](int depth, nlohmann::json::parse_event_t event,
                            nlohmann::json& parsed) {
    if (event == nlohmann::json::parse_event_t::key && depth == 1 &&
        !keys.insert(parsed.get<std::string>()).second && repeatedKey.empty()) {
      repeatedKey = parsed.get<std::string>();
    }
    return true;
  };
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(content, noteKeys);
  } catch (const nlohmann::json::out_of_range& error) {
    // A number beyond what a double holds ({"p": 1e400}, or hundreds of bare digits).
    throw EBadInput(where + ": a JSON number is out of range; write numbers as decimal strings");
  } catch (const nlohmann::json::exception& error) {
    // The library's text quotes the bytes it last read; they are the file's, so escaped.
    std::string shown;
    EscapeForMessage(error.what(), shown);
    throw EBadInput(where + ": malformed JSON: " + shown);
  }
  if (!repeatedKey.empty()) {
    std::string quoted;
    QuoteForMessage(repeatedKey, quoted);
    throw EBadInput(where + ": key " + quoted + " is given twice");
  }
  if (!document.is_object()) {
    throw EBadInput(where + ": must hold one JSON object with the keys p a b n h D Gx Gy X Rx Ry");
  }
  for (const TParameterFieldInfo& info : ParameterFields) {
    const auto found = document.find(info.JsonKey);
    if (found == document.end()) continue;
    const std::string keyWhere = where + ": key \"" + info.JsonKey + "\"";
    // A JSON integer is taken as written; a fraction or an exponent form may already have
    // lost digits in the parser, so only exact forms are accepted.
    if (found->is_string()) {
      StoreField(info, keyWhere, found->get<std::string>(), set);
    } else if (found->is_number_integer()) {
      StoreField(info, keyWhere, found->dump(), set);
    } else {
      throw EBadInput(keyWhere + ": must be a decimal integer in a string, not " +
                      std::string(found->type_name()) +
                      (found->is_number() ? " (large numbers lose digits as JSON numbers)" : ""));
    }
  }
}

void ReadTextSet(const std::string& where, const std::string& content, TParameterSet& set) {
  size_t lineStart = 0;
  int lineNumber = 0;
  while (lineStart < content.size()) {
    size_t lineEnd = content.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = content.size();
    const std::string line = Trim(content.substr(lineStart, lineEnd - lineStart));
    lineStart = lineEnd + 1;
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    const std::string lineWhere = where + " line " + std::to_string(lineNumber);
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
      throw EBadInput(lineWhere +
                      ": expected \"label : value\" (labels P a b n h D Gx Gy X Rx Ry)");
    }
    const TParameterFieldInfo* info = FieldForTextLabel(Trim(line.substr(0, colon)));
    if (info == nullptr) continue;
    StoreField(*info, lineWhere + " (" + info->TextLabel + ")", Trim(line.substr(colon + 1)), set);
  }
}

void RequirePair(const std::string& where, const TParameterSet& set, TParameterField first,
                 TParameterField second) {
  if (HasField(set, first) == HasField(set, second)) return;
  const TParameterField missing = HasField(set, first) ? second : first;
  const TParameterField given = HasField(set, first) ? first : second;
  throw EBadInput(where + ": key \"" + ParameterFields[missing].JsonKey + "\" is missing (" +
                  ParameterFields[given].JsonKey + " is given; a point needs both coordinates)");
}

std::string KeyList(uint32_t mask) {
  std::string list;
  for (const TParameterFieldInfo& info : ParameterFields) {
    if ((mask & FieldBit(info.Field)) == 0) continue;
    if (!list.empty()) list += " ";
    list += info.JsonKey;
  }
  return list;
}

}  // namespace

void ReadParameterFile(const std::string& path, uint32_t required, const std::string& command,
                       TParameterSet& set) {
  std::string content;
  ReadInputFile("--params", path, kMaxParameterFileBytes, content);
  std::string shown;
  ShowForMessage(path, shown);
  ParseParameterText("--params " + shown, content, required, command, set);
}

void ParseParameterText(const std::string& where, const std::string& text, uint32_t required,
                        const std::string& command, TParameterSet& set) {
  set.Present = 0;
  // A byte-order mark from an editor is not part of either format.
  const std::string content = text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text;
  const size_t first = content.find_first_not_of(kWhitespace);
  if (first == std::string::npos) throw EBadInput(where + ": is empty");
  if (IsKeyEncoding(content)) {
    ReadKeyEncoding(where, content, set);
  } else if (content[first] == '{' || content[first] == '[') {
    ReadJsonSet(where, content, set);
  } else {
    ReadTextSet(where, content, set);
  }
  RequirePair(where, set, pfGx, pfGy);
  RequirePair(where, set, pfRx, pfRy);
  for (const TParameterFieldInfo& info : ParameterFields) {
    if ((required & FieldBit(info.Field)) != 0 && !HasField(set, info.Field)) {
      throw EBadInput(where + ": key \"" + info.JsonKey + "\" is missing (" + command + " needs " +
                      KeyList(required) + ")");
    }
  }
}

void FormatParameterSetJson(const TParameterSet& set, std::string& line) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  std::string decimal;
  for (const TParameterFieldInfo& info : ParameterFields) {
    if (!HasField(set, info.Field)) continue;
    BigToDecimalString(set.*info.Member, decimal);
    object[info.JsonKey] = decimal;
  }
  line = object.dump();
}

void FormatParameterSetText(const TParameterSet& set, std::string& text) {
  text.clear();
  std::string decimal;
  for (const TParameterFieldInfo& info : ParameterFields) {
    if (!HasField(set, info.Field)) continue;
    BigToDecimalString(set.*info.Member, decimal);
    text += std::string(info.TextLabel) + " : " + decimal + "\n";
  }
}

}  // namespace velmorax
