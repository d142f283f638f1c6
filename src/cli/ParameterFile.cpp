#include "ParameterFile.h"

#include <nlohmann/json.hpp>
#include <set>
#include <vector>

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
    const std::string label = Trim(line.substr(0, colon));
    const TParameterFieldInfo* info = FieldForTextLabel(label);
    if (info == nullptr) {
      // A misspelt label would otherwise drop its value without a word.
      std::string quoted;
      QuoteForMessage(label, quoted);
      throw EBadInput(lineWhere + ": " + quoted +
                      " is not a label; the labels are P a b n h D Gx Gy X Rx Ry");
    }
    StoreField(*info, lineWhere + " (" + info->TextLabel + ")", Trim(line.substr(colon + 1)), set);
  }
}

// The lines of content, without their line breaks.
std::vector<std::string> Lines(const std::string& content) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    lines.push_back(content.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The first line of each set in a text file: a set ends at a blank line after which a label
// it already holds comes again, as between the sets 'generate --count' prints. A set may
// thus hold blank lines of its own.
std::vector<size_t> TextSetStarts(const std::vector<std::string>& lines) {
  std::vector<size_t> starts;
  uint32_t labels = 0;
  bool afterBlank = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string line = Trim(lines[i]);
    if (line.empty()) {
      afterBlank = true;
      continue;
    }
    if (line[0] == '#') continue;
    const size_t colon = line.find(':');
    const TParameterFieldInfo* info =
        colon == std::string::npos ? nullptr : FieldForTextLabel(Trim(line.substr(0, colon)));
    if (starts.empty() || (afterBlank && info != nullptr && (labels & FieldBit(info->Field)))) {
      starts.push_back(i);
      labels = 0;
    }
    if (info != nullptr) labels |= FieldBit(info->Field);
    afterBlank = false;
  }
  return starts;
}

// The first line of each set in a JSON file: one set when the whole content is one JSON
// text, else one per non-blank line when each is one (JSON Lines, as 'generate --count
// --format json' writes them). Anything else counts as one set, whose reading then says
// what is malformed.
std::vector<size_t> JsonSetStarts(const std::string& content,
                                  const std::vector<std::string>& lines) {
  std::vector<size_t> starts;
  if (nlohmann::json::accept(content)) return {0};
  for (size_t i = 0; i < lines.size(); ++i) {
    if (Trim(lines[i]).empty()) continue;
    if (!nlohmann::json::accept(lines[i])) return {0};
    starts.push_back(i);
  }
  return starts.empty() ? std::vector<size_t>{0} : starts;
}

// selected := content with every line outside the chosen set made blank, so that line
// numbers in error lines stay those of the file. index 0 means no --index was given.
void SelectSet(const std::string& where, const std::string& content, bool json, uint32_t index,
               std::string& selected) {
  const std::vector<std::string> lines = Lines(content);
  const std::vector<size_t> starts = json ? JsonSetStarts(content, lines) : TextSetStarts(lines);
  const size_t count = starts.size();
  if (index == 0 && count > 1) {
    throw EBadInput(where + ": holds " + std::to_string(count) +
                    " parameter sets (as 'generate --count' writes them); choose one with "
                    "--index 1 .. " +
                    std::to_string(count));
  }
  if (index > count) {
    throw EBadInput(where + ": holds only " + std::to_string(count) + " parameter set" +
                    (count == 1 ? "" : "s") + "; --index " + std::to_string(index) +
                    " is beyond them");
  }
  const size_t chosen = index == 0 ? 0 : index - 1;
  const size_t first = starts[chosen];
  const size_t end = chosen + 1 < count ? starts[chosen + 1] : lines.size();
  selected.clear();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i >= first && i < end) selected += lines[i];
    if (i + 1 < lines.size()) selected += '\n';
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
                       uint32_t index, TParameterSet& set) {
  std::string content;
  ReadInputFile("--params", path, kMaxParameterFileBytes, content);
  std::string shown;
  ShowForMessage(path, shown);
  ParseParameterText("--params " + shown, content, required, command, index, set);
}

void ParseSetIndex(const std::string& text, uint32_t& index) {
  index = 0;
  if (text.empty()) return;
  int64_t value = 0;
  ParseBoundedCount("--index", text, 1, kMaxParameterSets, value);
  index = static_cast<uint32_t>(value);
}

void ParseParameterText(const std::string& where, const std::string& text, uint32_t required,
                        const std::string& command, uint32_t index, TParameterSet& set) {
  set.Present = 0;
  // A byte-order mark from an editor is not part of either format.
  const std::string content = text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text;
  const size_t first = content.find_first_not_of(kWhitespace);
  if (first == std::string::npos) throw EBadInput(where + ": is empty");
  const bool keyEncoding = IsKeyEncoding(content);
  const bool json = !keyEncoding && (content[first] == '{' || content[first] == '[');
  std::string selected;
  if (!keyEncoding) SelectSet(where, content, json, index, selected);
  if (keyEncoding) {
    // A key file holds one set; --index 1 names it as well as no --index.
    if (index > 1) {
      throw EBadInput(where + ": holds only 1 parameter set; --index " + std::to_string(index) +
                      " is beyond it");
    }
    ReadKeyEncoding(where, content, set);
  } else if (json) {
    ReadJsonSet(where, selected, set);
  } else {
    ReadTextSet(where, selected, set);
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
