// Every bad input is refused the same way: exit status 2, one line on standard error that
// names the option, file or key and the fault, nothing on standard output, no file written.
#include <sys/stat.h>

#include "CliRunner.h"

namespace velmorax::clitest {
namespace {

// A valid set that costs no generation.
const std::string kGoodSet = ParameterJson(Secp256k1Set());
// Checks that the command-line tool refuses every bad argument, file, value or output target in
// one way: status 2, a single printable line on standard error, and no change to the test's
// folder. Each table row writes its files, may run a setup step, records the folder with Listing,
// runs the tool through Run, and hands the result to ExpectRefused, which compares a second
// Listing with the first. HostileTarget rows can also send standard output to a chosen path, and
// afterwards they read every written file back to confirm its content. The last three fixtures
// cover other behaviour: sets written by 'generate --count' read back one at a time, the help's
// warning about unhashed messages, and the option list on each help page.
const std::string kP = Secp256k1Set().at("p");
// kN lets SignWithPrivateKeyN set X to exactly n, and kP lets SignWithCoefficientOutOfRange set a
// to exactly p. Each value is the first one just outside its accepted range.
const std::string kN = Secp256k1Set().at("n");

// kGoodSet with one key's value replaced by raw JSON.
std::string GoodSetWith(const std::string& key, const std::string& rawValue) {
  // Each call parses kGoodSet again, so every case edits its own copy and no case sees another's
  // change.
  nlohmann::json set = nlohmann::json::parse(kGoodSet);
  // An empty rawValue removes the key instead. This is how MissingKey, MissingPrivateKeyForSign
  // and HalfAPoint drop h, X and Ry.
  if (rawValue.empty()) {
    set.erase(key);
  } else {
    // rawValue is parsed as JSON, so a case can insert a string, a number or a boolean. For
    // example, "\"0x1F\"" becomes the string 0x1F, while "1.5" and "true" become a number and a
    // boolean, which FractionValue and BooleanValue expect to be refused by type.
    set[key] = nlohmann::json::parse(rawValue);
  }
  return set.dump();
}

// This is one character past the 1300-digit limit the tool reports. Its first 400 digits form a
// number of 1329 bits, since 7.7e399 lies between 2^1328 and 2^1329. Its first 1300 digits have
// 4319 bits. These are the counts the StartTooLarge and ...BeyondTheGeneratorsSizes cases expect.
const std::string kTooLong(1301, '7');
// This is far beyond the digit limit. The expected messages for it report a character count, not a
// bit count.
const std::string kHuge(100000, '9');

// Makes what a case needs beside plain files in the test's folder.
using TSetup = void (*)(const std::filesystem::path& dir);

// This gives OutputOntoAFifo a path that names a named pipe, readable and writable only by the
// owner, instead of a regular file.
void MakeFifo(const std::filesystem::path& dir) {
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
}

// The target elsewhere.json is never created, so link.json is a dangling link. The tool has to
// refuse the link as it is, and the folder listing shows that no target file appeared.
void MakeSymbolicLink(const std::filesystem::path& dir) {
  std::filesystem::create_symlink("elsewhere.json", dir / "link.json");
}

// This needs k.json to exist already, and HostileTarget writes its files before it calls Setup.
// alias.json is then the same file under a second name, so comparing names cannot catch the clash;
// only a file-identity check can.
void MakeHardLinkToKey(const std::filesystem::path& dir) {
  std::filesystem::create_hard_link(dir / "k.json", dir / "alias.json");
}

// One row of the table: the arguments given to the tool, the files written into the test's folder
// before the run (name mapped to content), and a piece of text that must appear in the error line.
struct TBadInputCase {
  // This also becomes the gtest test name through the INSTANTIATE lambda, so it must be unique and
  // made only of letters, digits and underscores.
  const char* Name;
  std::vector<std::string> Args;
  std::map<std::string, std::string> Files;
  std::string Expected;  // part of the error line
};

// A case that needs more than plain files: a device, FIFO or link, or a standard output
// that cannot be written.
struct THostileTargetCase {
  const char* Name;
  std::vector<std::string> Args;
  std::map<std::string, std::string> Files;
  std::string Expected;
  TSetup Setup;        // nullptr: plain files only
  std::string Stdout;  // where standard output goes; empty: captured and expected empty
};

// The table is a function-local static returned by reference, so ValuesIn reads a vector that
// lasts the whole run. kGoodSet, kTooLong and kHuge are defined earlier in this file, so they are
// initialized before the table is built. Worked example: StartTooSmall expects "has 10 bits",
// because 512 <= 1000 < 1024.
const std::vector<TBadInputCase>& BadInputCases() {
  static const std::vector<TBadInputCase> cases = {
      // Hostile files and targets: each once ended in an abort, a replaced device or key
      // file, or a failure reported as success.
      {"JsonNumberBeyondDoubleInCheck",
       {"check", "--params", "set.json"},
       {{"set.json", R"({"p":1e400})"}},
       "--params set.json: a JSON number is out of range; write numbers as decimal strings"},
      {"JsonNumberBeyondDoubleInSign",
       {"sign", "--params", "set.json", "--message", "hi"},
       {{"set.json", R"({"p":1e400})"}},
       "a JSON number is out of range"},
      {"JsonNumberBeyondDoubleInVerify",
       {"verify", "--params", "set.json", "--message", "hi", "--r", "1", "--s", "1"},
       {{"set.json", R"({"p":1e400})"}},
       "a JSON number is out of range"},
      {"FourHundredBareDigitsUnderAnUnknownKey",
       {"check", "--params", "set.json"},
       {{"set.json", kGoodSet.substr(0, kGoodSet.size() - 1) +
                         ",\"comment\":" + kTooLong.substr(0, 400) + "}"}},
       "a JSON number is out of range"},
      // Command line.
      {"NoCommand",
       {},
       {},
       "a command is required; the commands are generate, sign, verify, check, plot, export and "
       "curves"},
      {"UnknownCommand", {"frobnicate"}, {}, "\"frobnicate\" is not a command"},
      {"UnknownOption", {"generate", "--bits", "64"}, {}, "--bits"},
      {"MissingParams", {"check"}, {}, "--params is required"},
      // generate options.
      {"ZeroCount",
       {"generate", "--count", "0"},
       {},
       "--count: 0 is out of range; must be from 1 to 10000"},
      {"EmptyCount", {"generate", "--count", ""}, {}, "--count: is empty"},
      {"TextCount", {"generate", "--count", "three"}, {}, "--count: \"three\" is not a number"},
      {"HugeCount",
       {"generate", "--count", "99999999999999999999"},
       {},
       "--count: must be from 1 to 10000"},
      {"FieldBitsTooSmall",
       {"generate", "--field-bits", "31"},
       {},
       "--field-bits: 31 is out of range; must be from 32 to 1024"},
      {"FieldBitsTooLarge",
       {"generate", "--field-bits", "1025"},
       {},
       "--field-bits: 1025 is out of range"},
      {"FieldBitsWithStart",
       {"generate", "--field-bits", "64", "--start", "18446744073709551616"},
       {},
       "--field-bits"},
      {"StartWithJunk",
       {"generate", "--start", "12a"},
       {},
       "--start: \"12a\" is not a decimal integer"},
      {"StartWithLeadingJunk",
       {"generate", "--start", "x4294967296"},
       {},
       "--start: \"x4294967296\" is not a decimal integer"},
      {"StartWithBlank",
       {"generate", "--start", " 4294967296"},
       {},
       "--start: \" 4294967296\" is not a decimal integer"},
      {"NegativeStart", {"generate", "--start=-4294967296"}, {}, "--start: must not be negative"},
      {"StartTooSmall",
       {"generate", "--start", "1000"},
       {},
       "--start: has 10 bits; a start must have 32 to 1024 bits"},
      {"StartTooLarge",
       {"generate", "--start", kTooLong.substr(0, 400)},
       {},
       "--start: has 1329 bits"},
      {"HundredThousandDigitStart",
       {"generate", "--start", kHuge},
       {},
       "--start: has 100000 characters; values are limited to 1300 decimal digits"},
      {"OrderBitsAboveTheWindowsStart",
       {"generate", "--order-bits", "62"},
       {},
       "--order-bits: 62 is out of range; must be from 16 to 61"},
      {"OrderBitsAboveTheField",
       {"generate", "--field-bits", "64", "--order-bits", "64"},
       {},
       "--order-bits (with --field-bits 64): 64 is out of range; must be from 16 to 63"},
      {"OrderBitsTooSmall",
       {"generate", "--start", "4294967296", "--order-bits", "15"},
       {},
       "--order-bits (with a 33-bit --start): 15 is out of range"},
      {"ZeroPrivateKey",
       {"generate", "--private-key", "0"},
       {},
       "--private-key: must be at least 1"},
      {"UnknownFormat",
       {"generate", "--format", "xml"},
       {},
       "--format: \"xml\" is not a format; use text or json"},
      {"OutputInMissingFolder",
       {"generate", "--output", "nowhere/key.json"},
       {},
       "--output nowhere/key.json: cannot create a file in nowhere"},
      // Parameter files.
      {"MissingFile",
       {"check", "--params", "absent.json"},
       {},
       "--params absent.json: cannot open: No such file or directory"},
      {"FolderAsFile", {"check", "--params", "."}, {}, "--params .: is a directory"},
      {"EmptyFile",
       {"check", "--params", "set.json"},
       {{"set.json", "  \n"}},
       "--params set.json: is empty"},
      {"MalformedJson",
       {"check", "--params", "set.json"},
       {{"set.json", R"({"p": "7",)"}},
       "--params set.json: malformed JSON"},
      {"JsonArray",
       {"check", "--params", "set.json"},
       {{"set.json", "[1, 2]"}},
       "--params set.json: must hold one JSON object"},
      {"MissingKey",
       {"check", "--params", "set.json"},
       {{"set.json", GoodSetWith("h", "")}},
       "--params set.json: key \"h\" is missing (check needs p a b n h Gx Gy)"},
      {"MissingPrivateKeyForSign",
       {"sign", "--params", "set.json", "--message", "hi"},
       {{"set.json", GoodSetWith("X", "")}},
       "key \"X\" is missing (sign needs p a b n Gx Gy X)"},
      {"HalfAPoint",
       {"verify", "--params", "set.json", "--message", "hi", "--r", "1", "--s", "1"},
       {{"set.json", GoodSetWith("Ry", "")}},
       "key \"Ry\" is missing (Rx is given"},
      {"HexValue",
       {"check", "--params", "set.json"},
       {{"set.json", GoodSetWith("Gx", "\"0x1F\"")}},
       "key \"Gx\": \"0x1F\" is not a decimal integer"},
      {"ValueWithJunkTheParserWouldSkip",
       {"check", "--params", "set.json"},
       {{"set.json", GoodSetWith("a", "\"abc7\"")}},
       "key \"a\": \"abc7\" is not a decimal integer"},
      {"NegativeValue",
       {"check", "--params", "set.json"},
       {{"set.json", GoodSetWith("a", "\"-3\"")}},
       "key \"a\": must not be negative"},
      {"EmptyValue",
       {"check", "--params", "set.json"},
       {{"set.json", GoodSetWith("b", "\"\"")}},
       "key \"b\": is empty"},
      {"FractionValue",
       {"check", "--params", "set.json"},
       {{"set.json", GoodSetWith("a", "1.5")}},
       "key \"a\": must be a decimal integer in a string, not number"},
      {"BooleanValue",
       {"check", "--params", "set.json"},
       {{"set.json", GoodSetWith("b", "true")}},
       "key \"b\": must be a decimal integer in a string, not boolean"},
      {"OverlongValue",
       {"check", "--params", "set.json"},
       {{"set.json", GoodSetWith("X", "\"" + kTooLong + "\"")}},
       "key \"X\": has 1301 characters; values are limited to 1300 decimal digits"},
      {"JsonKeyTwice",
       {"check", "--params", "set.json"},
       {{"set.json", R"({"p": "17", "a": "2", "p": "19"})"}},
       "--params set.json: key \"p\" is given twice"},
      {"TextLineWithoutColon",
       {"check", "--params", "set.txt"},
       {{"set.txt", "P : 17\na = 2\n"}},
       "--params set.txt line 2: expected \"label : value\""},
      {"TextKeyTwice",
       {"check", "--params", "set.txt"},
       {{"set.txt", "P : 17\nP : 19\n"}},
       "--params set.txt line 2 (P): p is given twice"},
      // Parameters that signing and verifying cannot use.
      {"SignWithCompositeOrder",
       {"sign", "--params", "set.json", "--message", "hi"},
       {{"set.json", GoodSetWith("n", "\"4\"")}},
       "--params set.json: n is not a prime"},
      {"SignWithBasePointOffTheCurve",
       {"sign", "--params", "set.json", "--message", "hi"},
       {{"set.json", GoodSetWith("Gy", "\"5\"")}},
       "--params set.json: G does not satisfy y^2 = x^3 + a*x + b (mod p)"},
      {"SignWithCoefficientOutOfRange",
       {"sign", "--params", "set.json", "--message", "hi"},
       {{"set.json", GoodSetWith("a", std::string("\"") + kP + "\"")}},
       "--params set.json: a is not below p"},
      {"SignWithWrongOrder",
       {"sign", "--params", "set.json", "--message", "hi"},
       {{"set.json", GoodSetWith("n", "\"1000003\"")}},
       "--params set.json: n is not the order of G"},
      // Each refusal names the real fault, not a symptom further down.
      // Echoed values are quoted or escaped: nothing in an error line reaches the terminal
      // as a control sequence.
      {"EscapeInTheCommandName",
       {"gen\x1B[2J"},
       {},
       "\"gen\\x1B[2J\" is not a command; the commands are"},
      {"EscapeInAnOption",
       {"check", "--params", "k.json", "--\x1B]0;owned\x07"},
       {},
       "The following argument was not expected: --\\x1B]0;owned\\x07"},
      {"EscapeInAnOptionBeforeTheCommand", {"-\x1B[31m"}, {}, "\"-\\x1B[31m\" is not an option"},
      {"HighBytesInAJsonValue",
       {"check", "--params", "set.json"},
       {{"set.json", "{\"p\": \"1\xFF\x1B[31m\"}"}},
       "--params set.json: malformed JSON"},
      {"HighBytesInARepeatedJsonKey",
       {"check", "--params", "set.json"},
       {{"set.json", "{\"\xC3\xA9\": \"1\", \"\xC3\xA9\": \"2\"}"}},
       "key \"\\xC3\\xA9\" is given twice"},
      {"EscapeInAFileName",
       {"check", "--params", "a\x1B[2J.json"},
       {},
       "--params \"a\\x1B[2J.json\": cannot open"},
      // Smaller faults of the readers.
      {"EmptyMessageFileNamesTheFile",
       {"sign", "--params", "set.json", "--message-file", "m.txt"},
       {{"set.json", kGoodSet}, {"m.txt", ""}},
       "--message-file m.txt: is empty; there is nothing to sign"},
      {"UnknownTextLabel",
       {"check", "--params", "set.txt"},
       {{"set.txt", "P : 17\nGz : 3\n"}},
       "--params set.txt line 2: \"Gz\" is not a label; the labels are P a b n h D Gx Gy X Rx Ry"},
      {"SeveralTextSetsWithoutIndex",
       {"check", "--params", "sets.txt"},
       {{"sets.txt", "P : 17\na : 2\n\nP : 19\na : 3\n\nP : 23\n"}},
       "--params sets.txt: holds 3 parameter sets (as 'generate --count' writes them); choose "
       "one with --index 1 .. 3"},
      {"SeveralJsonLinesWithoutIndex",
       {"sign", "--params", "sets.json", "--message", "hi"},
       {{"sets.json", kGoodSet + "\n" + kGoodSet + "\n"}},
       "--params sets.json: holds 2 parameter sets"},
      {"IndexBeyondTheSets",
       {"verify", "--params", "sets.json", "--index", "3", "--message", "hi", "--r", "1", "--s",
        "1"},
       {{"sets.json", kGoodSet + "\n" + kGoodSet + "\n"}},
       "--params sets.json: holds only 2 parameter sets; --index 3 is beyond them"},
      {"IndexZero",
       {"check", "--params", "set.json", "--index", "0"},
       {{"set.json", kGoodSet}},
       "--index: 0 is out of range; must be from 1 to 10000"},
      {"SignWithOrderTwo",
       {"sign", "--params", "set.json", "--message", "hi"},
       {{"set.json", R"({"p":"10007","a":"2","b":"0","n":"2","Gx":"0","Gy":"0","X":"1"})"}},
       "--params set.json: n = 2 has only 2 bits; signatures need a prime n of at least 16 bits"},
      {"VerifyWithBasePointOfOrderTwo",
       {"verify", "--params", "set.json", "--message", "hi", "--r", "1", "--s", "1"},
       {{"set.json",
         R"({"p":"10007","a":"2","b":"0","n":"65537","Gx":"0","Gy":"0","Rx":"0","Ry":"0"})"}},
       "--params set.json: G has y = 0, so its order is 2, not n"},
      {"SignWithFieldBeyondTheGeneratorsSizes",
       {"sign", "--params", "set.json", "--message", "hi"},
       {{"set.json", GoodSetWith("p", "\"" + kTooLong.substr(0, 400) + "\"")}},
       "--params set.json: p has 1329 bits; at most 1088 are accepted (the generator makes "
       "fields of up to 1024 bits)"},
      {"VerifyWithOrderBeyondTheGeneratorsSizes",
       {"verify", "--params", "set.json", "--message", "hi", "--r", "1", "--s", "1"},
       {{"set.json", GoodSetWith("n", "\"" + kTooLong.substr(0, 1300) + "\"")}},
       "--params set.json: n has 4319 bits; at most 1088 are accepted"},
      {"SignWithPrivateKeyN",
       {"sign", "--params", "set.json", "--message", "hi"},
       {{"set.json", GoodSetWith("X", std::string("\"") + kN + "\"")}},
       "X is a multiple of n"},
      {"SignWithZeroPrivateKey",
       {"sign", "--params", "set.json", "--message", "hi"},
       {{"set.json", GoodSetWith("X", "\"0\"")}},
       "X must be at least 1"},
      {"VerifyWithPublicKeyOffTheCurve",
       {"verify", "--params", "set.json", "--message", "hi", "--r", "1", "--s", "1"},
       {{"set.json", GoodSetWith("Ry", "\"5\"")}},
       "R does not satisfy"},
      {"SignWithFieldModulusOne",
       {"sign", "--params", "set.json", "--message", "hi"},
       {{"set.json", GoodSetWith("p", "\"1\"")}},
       "p must be above 3"},
      // Messages and signature values.
      {"NoMessage",
       {"sign", "--params", "set.json"},
       {{"set.json", kGoodSet}},
       "--message: one of --message or --message-file is required"},
      {"BothMessages",
       {"sign", "--params", "set.json", "--message", "a", "--message-file", "m.txt"},
       {{"set.json", kGoodSet}, {"m.txt", "a"}},
       "--message"},
      {"EmptyMessageToSign",
       {"sign", "--params", "set.json", "--message", ""},
       {{"set.json", kGoodSet}},
       "--message: is empty; there is nothing to sign"},
      {"InvalidUtf8Argument",
       {"sign", "--params", "set.json", "--message", "ab\xFF"},
       {{"set.json", kGoodSet}},
       "--message: is not valid UTF-8 (bad byte sequence at byte offset 2)"},
      {"InvalidUtf8File",
       {"sign", "--params", "set.json", "--message-file", "m.txt"},
       {{"set.json", kGoodSet}, {"m.txt", "caf\xC3\x28"}},
       "--message-file m.txt: is not valid UTF-8 (bad byte sequence at byte offset 3)"},
      {"EncodedSurrogate",
       {"verify", "--params", "set.json", "--message", "\xED\xA0\x80", "--r", "1", "--s", "1"},
       {{"set.json", kGoodSet}},
       "--message: is not valid UTF-8 (bad byte sequence at byte offset 0)"},
      {"OverlongEncoding",
       {"verify", "--params", "set.json", "--message", "\xC0\xAF", "--r", "1", "--s", "1"},
       {{"set.json", kGoodSet}},
       "--message: is not valid UTF-8"},
      {"TruncatedSequence",
       {"verify", "--params", "set.json", "--message", "x\xE2\x82", "--r", "1", "--s", "1"},
       {{"set.json", kGoodSet}},
       "byte offset 1"},
      {"MissingMessageFile",
       {"sign", "--params", "set.json", "--message-file", "m.txt"},
       {{"set.json", kGoodSet}},
       "--message-file m.txt: cannot open"},
      {"SignatureWithJunk",
       {"verify", "--params", "set.json", "--message", "hi", "--r", "12x", "--s", "1"},
       {{"set.json", kGoodSet}},
       "--r: \"12x\" is not a decimal integer"},
      {"EmptySignatureHalf",
       {"verify", "--params", "set.json", "--message", "hi", "--r", "1", "--s", ""},
       {{"set.json", kGoodSet}},
       "--s: is empty"},
      {"OverlongSignatureHalf",
       {"verify", "--params", "set.json", "--message", "hi", "--r", kHuge, "--s", "1"},
       {{"set.json", kGoodSet}},
       "--r: has 100000 characters"},
      {"MissingSignatureHalf",
       {"verify", "--params", "set.json", "--message", "hi", "--r", "1"},
       {{"set.json", kGoodSet}},
       "--s is required"},
  };
  // In FourHundredBareDigitsUnderAnUnknownKey, kGoodSet loses its closing brace and gets
  // ,"comment": followed by 400 bare digits and a new "}". That number is far above the largest
  // double (about 1.8e308), so the range check must cover keys the tool does not know.
  return cases;
}

// These rows are about where output goes. Setup builds the FIFO or a link, and a Stdout of
// /dev/full makes every write to standard output fail with ENOSPC, which is the "No space left on
// device" the rows expect.
const std::vector<THostileTargetCase>& HostileTargetCases() {
  static const std::vector<THostileTargetCase> cases = {
      {"OutputOntoACharacterDevice",
       {"generate", "--output", "/dev/full"},
       {},
       "--output /dev/full: is a character device; the output goes to a regular file or a new "
       "name, or to standard output with '-'",
       nullptr,
       ""},
      {"OutputOntoAFifo",
       {"generate", "--output", "pipe"},
       {},
       "--output pipe: is a FIFO",
       MakeFifo,
       ""},
      {"OutputOntoASymbolicLink",
       {"generate", "--output", "link.json"},
       {},
       "--output link.json: is a symbolic link",
       MakeSymbolicLink,
       ""},
      {"OutputOntoAFolder",
       {"generate", "--output", "."},
       {},
       "--output .: is a directory",
       nullptr,
       ""},
      {"SignatureOntoItsParameterFile",
       {"sign", "--params", "k.json", "--message", "hi", "--output", "k.json"},
       {{"k.json", kGoodSet}},
       "--output k.json: is the --params file; writing there would replace it",
       nullptr,
       ""},
      {"SignatureOntoItsParameterFileByAnotherName",
       {"sign", "--params", "k.json", "--message", "hi", "--output", "alias.json"},
       {{"k.json", kGoodSet}},
       "--output alias.json: is the --params file",
       MakeHardLinkToKey,
       ""},
      {"SignatureOntoItsMessageFile",
       {"sign", "--params", "k.json", "--message-file", "m.txt", "--output", "./m.txt"},
       {{"k.json", kGoodSet}, {"m.txt", "hi"}},
       "--output ./m.txt: is the --message-file file",
       nullptr,
       ""},
      {"GenerateToAFullStandardOutput",
       {"generate"},
       {},
       "standard output: cannot write: No space left on device",
       nullptr,
       "/dev/full"},
      {"SignToAFullStandardOutput",
       {"sign", "--params", "k.json", "--message", "hi"},
       {{"k.json", kGoodSet}},
       "standard output: cannot write",
       nullptr,
       "/dev/full"},
      {"CheckToAFullStandardOutput",
       {"check", "--params", "k.json"},
       {{"k.json", kGoodSet}},
       "standard output: cannot write",
       nullptr,
       "/dev/full"},
      {"HelpToAFullStandardOutput",
       {"--help"},
       {},
       "standard output: cannot write",
       nullptr,
       "/dev/full"},
  };
  return cases;
}

// gtest finds PrintTo by argument-dependent lookup when it prints a parameter. Printing only the
// name keeps failure reports readable instead of dumping the vectors and maps byte by byte.
void PrintTo(const TBadInputCase& test, std::ostream* out) {
  *out << test.Name;
}

void PrintTo(const THostileTargetCase& test, std::ostream* out) {
  *out << test.Name;
}

// One line on standard error naming the fault, status 2, the folder as it was.
void ExpectRefused(const TCliRun& run, const std::string& expected,
                   const std::vector<std::string>& before, const std::vector<std::string>& after) {
  // The error text is streamed with the failure, so a wrong status still shows what the tool said.
  EXPECT_EQ(run.Status, 2) << run.Err;
  EXPECT_EQ(run.Out, "");
  // This is a fatal assertion, so the helper returns here on empty output. That matters because
  // back() below is undefined on an empty string.
  ASSERT_FALSE(run.Err.empty());
  // rfind starting at position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(run.Err.rfind("velmorax-cli: ", 0), 0u) << run.Err;
  // Exactly one newline, which the next check requires to be the last byte, makes the error one
  // whole line.
  EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
  EXPECT_EQ(run.Err.back(), '\n');
  EXPECT_NE(run.Err.find(expected), std::string::npos)
      << "expected \"" << expected << "\" in " << run.Err;
  // The loop stops before the final newline. Every other byte must be printable ASCII, so echoed
  // control bytes such as ESC (0x1B) must reach stderr as the literal text \x1B, as the escape
  // cases expect.
  for (size_t i = 0; i + 1 < run.Err.size(); ++i) {
    const auto byte = static_cast<unsigned char>(run.Err[i]);
    EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << "raw byte " << int(byte) << " in " << run.Err;
  }
  // The folder's Listing must be the same after the run as before it.
  EXPECT_EQ(after, before);
}

class BadInput : public CliTest, public ::testing::WithParamInterface<TBadInputCase> {};

TEST_P(BadInput, IsRefusedWithOneLineNamingTheFaultAndStatusTwo) {
  const TBadInputCase& test = GetParam();
  // Files are written before the first snapshot, so they count as part of the folder as it was.
  for (const auto& [name, content] : test.Files) WriteFile(Path(name), content);
  const std::vector<std::string> before = Listing();
  TCliRun run;
  Run(test.Args, run);
  ExpectRefused(run, test.Expected, before, Listing());
}

// The name generator gives each row its own test name, for example
// Table/BadInput.IsRefusedWithOneLineNamingTheFaultAndStatusTwo/NoCommand.
INSTANTIATE_TEST_SUITE_P(Table, BadInput, ::testing::ValuesIn(BadInputCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

class HostileTarget : public CliTest, public ::testing::WithParamInterface<THostileTargetCase> {};

TEST_P(HostileTarget, IsRefusedWithOneLineAndLeftAsItWas) {
  const THostileTargetCase& test = GetParam();
  for (const auto& [name, content] : test.Files) WriteFile(Path(name), content);
  // Setup runs after the files exist, which MakeHardLinkToKey needs, and before the snapshot, so
  // the FIFO or link is part of the expected folder.
  if (test.Setup != nullptr) test.Setup(dir_);
  const std::vector<std::string> before = Listing();
  TCliRun run;
  // Rows with a non-empty Stdout send standard output to that path. The others leave it captured,
  // and ExpectRefused then requires it to be empty.
  Run(test.Args, run, "", test.Stdout);
  ExpectRefused(run, test.Expected, before, Listing());
  // Beyond the listing, each written file must still hold its exact original content. This catches
  // a key or message file that was rewritten in place, including through the hard-link alias.
  for (const auto& [name, content] : test.Files) EXPECT_EQ(ReadFile(Path(name)), content) << name;
}

INSTANTIATE_TEST_SUITE_P(Table, HostileTarget, ::testing::ValuesIn(HostileTargetCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

using SeveralSets = CliTest;

// Each format writes three sets to one file. Each set is then read back by --index with check,
// sign and verify. Without --index, the same file must be refused.
TEST_F(SeveralSets, WhatGenerateCountWritesIsReadBackOneSetAtATime) {
  for (const char* format : {"text", "json"}) {
    TCliRun run;
    // 4294967296 is 2^32, a 33-bit start inside the accepted range of 32 to 1024 bits.
    Run({"generate", "--start", "4294967296", "--count", "3", "--format", format, "--output",
         "sets"},
        run);
    ASSERT_EQ(run.Status, 0) << run.Err;
    std::vector<std::string> primes;
    for (const char* index : {"1", "2", "3"}) {
      Run({"check", "--params", "sets", "--index", index, "--format", "json"}, run);
      // check is only required to avoid status 2. Any other status means the set was read,
      // whatever check concluded about the parameters.
      ASSERT_NE(run.Status, 2) << format << " " << index << ": " << run.Err;
      Run({"sign", "--params", "sets", "--index", index, "--message", "hi"}, run);
      ASSERT_EQ(run.Status, 0) << format << " " << index << ": " << run.Err;
      // The whole argument list, r and s included, is built from sign's output before Run
      // overwrites run with verify's result.
      Run({"verify", "--params", "sets", "--index", index, "--message", "hi", "--r",
           LabelledValue(run.Out, "r"), "--s", LabelledValue(run.Out, "s")},
          run);
      EXPECT_EQ(run.Status, 0) << format << " " << index << ": " << run.Out << run.Err;
    }
    // With no --index, the three-set file is refused in the same way as
    // SeveralTextSetsWithoutIndex.
    Run({"check", "--params", "sets"}, run);
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("holds 3 parameter sets"), std::string::npos) << run.Err;
  }
}

// The window's scheme signs only the leading bitlen(n) - 1 bits of a message; the help says
// so, and this is what it warns about.
using UnhashedMessage = CliTest;

// A signature made for one message verifies for a different message with the same opening bytes,
// which shows that only the leading bits are signed.
TEST_F(UnhashedMessage, MessagesThatStartAlikeShareASignatureAsTheHelpSays) {
  TCliRun run;
  // 4611686018427387904 is 2^62, a 63-bit start. With --order-bits 60, the signed prefix is 59
  // bits, that is 7 bytes and 3 bits.
  Run({"generate", "--start", "4611686018427387904", "--order-bits", "60", "--format", "json",
       "--output", "key.json"},
      run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  Run({"sign", "--params", "key.json", "--message", "Pay Bob 10 EUR"}, run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string r = LabelledValue(run.Out, "r"), s = LabelledValue(run.Out, "s");
  // The two messages share their first 10 bytes, "Pay Bob 10", which is 80 bits and more than the
  // 59 that are signed. So the reused r and s must verify.
  Run({"verify", "--params", "key.json", "--message", "Pay Bob 1000000 EUR", "--r", r, "--s", s},
      run);
  // Status 0 means verify accepted the signature for the altered message.
  EXPECT_EQ(run.Status, 0) << run.Out;
  for (const char* command : {"sign", "verify"}) {
    Run({command, "--help"}, run);
    EXPECT_NE(run.Out.find("only its first bitlen(n) - 1 bits are signed"), std::string::npos);
    EXPECT_NE(run.Out.find("\"Pay Bob 10 EUR\" and \"Pay Bob 1000000 EUR\""), std::string::npos);
    EXPECT_NE(run.Out.find("--hash sha256"), std::string::npos);
    // The help must not claim that every byte counts, since the truncation shown above contradicts
    // that.
    EXPECT_EQ(run.Out.find("every byte counts, a final line break included"), std::string::npos);
  }
}

using HelpText = CliTest;

// Each help request must exit 0 with nothing on stderr and must mention the 1300-digit value
// limit.
TEST_F(HelpText, EveryCommandExplainsItsOptionsWithAnExampleAndExitsZero) {
  const std::vector<std::vector<std::string>> requests = {{"--help"},
                                                          {"generate", "--help"},
                                                          {"sign", "--help"},
                                                          {"verify", "--help"},
                                                          {"check", "--help"}};
  for (const auto& args : requests) {
    TCliRun run;
    Run(args, run);
    EXPECT_EQ(run.Status, 0) << args[0];
    EXPECT_EQ(run.Err, "");
    EXPECT_NE(run.Out.find("1300"), std::string::npos) << run.Out;
    // The page for each command must also show an example that starts with velmorax-cli, the
    // command name and an option.
    if (args.size() > 1) {
      EXPECT_NE(run.Out.find("velmorax-cli " + args[0] + " --"), std::string::npos) << run.Out;
    }
  }
  TCliRun run;
  Run({"generate", "--help"}, run);
  // generate's page must name each option the generate cases above exercise, so no accepted option
  // goes undocumented.
  for (const char* option : {"--field-bits", "--start", "--order-bits", "--private-key", "--count",
                             "--format", "--output"}) {
    EXPECT_NE(run.Out.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace velmorax::clitest
