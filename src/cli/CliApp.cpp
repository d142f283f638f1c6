#include "CliApp.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "CheckCommand.h"
#include "CliError.h"
#include "DecimalInput.h"
#include "GenerateCommand.h"
#include "OutputFormat.h"
#include "SignVerifyCommands.h"
#include "velmorax/CurveChecks.h"

namespace velmorax {

namespace {

const char* const kProgram = "velmorax-cli";

const std::string kNumbersNote =
    "Numbers are decimal integers: digits only, no spaces or '+' (only --r and --s may start "
    "with '-'); a value of more than " +
    std::to_string(kMaxDecimalDigits) + " digits is refused before it is read.";

const char* const kExitNote =
    "Exit status: 0 success, 1 signature not valid or a check failed, 2 bad input or output "
    "that could not be written.";

// What the window's scheme signs, said where sign and verify are explained.
const char* const kUnhashedNote =
    "The message is not hashed: only its first bitlen(n) - 1 bits are signed (its 8-bit "
    "character codes, characters above U+00FF as '?'), about 8 characters at the window's "
    "sizes. Messages that start alike share a signature: \"Pay Bob 10 EUR\" and \"Pay Bob "
    "1000000 EUR\" are signed and verified alike. Sign only messages that fit, or their "
    "digest; a hashed mode is to come.";

const char* const kParamsHelp =
    "Parameter file: what 'generate --format json' writes (one JSON object, numbers as "
    "decimal strings) or the text form 'generate' prints (\"label : value\" lines)";

// The closing help text of the program and of each command: what leads it, then the notes
// every command shares.
std::string Footer(const std::string& lead, const std::string& exitNote = kExitNote) {
  return lead + kNumbersNote + "\n" + exitNote;
}

// --params FILE, required, and --index I for a file of several sets; needs names the keys
// the command reads.
void AddParamsOption(CLI::App& command, std::string& params, std::string& index,
                     const std::string& needs) {
  command.add_option("--params", params, std::string(kParamsHelp) + "; " + needs)
      ->type_name("FILE")
      ->required();
  command
      .add_option("--index", index,
                  "Which parameter set of a --params file that holds several (as 'generate "
                  "--count K' writes them, in either format), 1 to K; required for such a file")
      ->type_name("I");
}

void AddFormatOption(CLI::App& command, std::string& format, const std::string& help) {
  command.add_option("--format", format, help)->type_name("text|json");
}

void AddMessageOptions(CLI::App& command, TMessageOptions& message, CLI::Option*& text,
                       CLI::Option*& file) {
  text = command
             .add_option("--message", message.Text,
                         "The message, as UTF-8 text (signed as the window signs the same "
                         "characters)")
             ->type_name("TEXT");
  file = command
             .add_option("--message-file", message.File,
                         "Read the message from FILE ('-' for standard input); the whole file "
                         "must be UTF-8, but only its first bitlen(n) - 1 bits are signed, as "
                         "with --message")
             ->type_name("FILE");
  text->excludes(file);
}

CLI::App* AddGenerate(CLI::App& app, TGenerateOptions& options, CLI::Option*& fieldBits,
                      CLI::Option*& start, CLI::Option*& orderBits, CLI::Option*& privateKey,
                      CLI::Option*& output) {
  CLI::App* command = app.add_subcommand(
      "generate",
      "Generate domain parameters and a key pair by complex multiplication. Without options it "
      "does what the window's \"Gen Params\" does: a start of 62 to 86 bits drawn as the window "
      "draws it, n of at least 60 bits, a random private key X.");
  fieldBits =
      command
          ->add_option("--field-bits", options.FieldBits,
                       "Size of the field prime: a random start of exactly B bits (" +
                           std::to_string(kMinFieldBits) + " to " + std::to_string(kMaxFieldBits) +
                           ") from the system's cryptographic source")
          ->type_name("B");
  start =
      command
          ->add_option("--start", options.Start,
                       "Exact start value of the prime search (" + std::to_string(kMinFieldBits) +
                           " to " + std::to_string(kMaxFieldBits) +
                           " bits): the same start gives the same curve")
          ->type_name("DECIMAL");
  orderBits =
      command
          ->add_option(
              "--order-bits", options.OrderBits,
              "Minimum size of n in bits: " + std::to_string(kSmallestOrderBits) +
                  " to (start bits - 1), default start bits - 16; without --field-bits/--start " +
                  std::to_string(kSmallestOrderBits) + " to " +
                  std::to_string(kWindowMaxOrderBits) + ", default " +
                  std::to_string(kWindowOrderBits) +
                  ". A minimum close to the start's size makes the search slow")
          ->type_name("M");
  privateKey = command
                   ->add_option("--private-key", options.PrivateKey,
                                "Private key X (at least 1, not a multiple of n); default: "
                                "random in 1 .. n-1 from the system's cryptographic source")
                   ->type_name("DECIMAL");
  command
      ->add_option("--count", options.Count,
                   "Number of parameter sets, 1 to " + std::to_string(kMaxCount) +
                       " (default 1). With --start, each further set starts above the "
                       "previous prime, so a run is reproducible. sign, verify and check read "
                       "one set of such a file back with --index I")
      ->type_name("K");
  AddFormatOption(*command, options.Format,
                  "text (default): one \"label : value\" line per number, a blank line "
                  "between sets; json: one JSON object per line (JSON Lines) with the keys "
                  "p a b n h D Gx Gy X Rx Ry, numbers as decimal strings");
  output = command
               ->add_option("--output", options.Output,
                            "Write to FILE instead of standard output ('-'); the file appears "
                            "complete or not at all, readable by its owner only (it holds "
                            "the private key). FILE must be a regular file or a new name: a "
                            "device, FIFO, folder or symbolic link is refused, not replaced")
               ->type_name("FILE");
  fieldBits->excludes(start);
  command->footer(
      Footer("Examples:\n"
             "  velmorax-cli generate\n"
             "  velmorax-cli generate --field-bits 256 --format json --output key.json\n"
             "  velmorax-cli generate --start 1208925819614629174706189 --format json\n"
             "  velmorax-cli generate --field-bits 128 --count 10 --format json\n\n"));
  return command;
}

CLI::App* AddSign(CLI::App& app, TSignOptions& options, CLI::Option*& text, CLI::Option*& file,
                  CLI::Option*& output) {
  CLI::App* command = app.add_subcommand(
      "sign",
      "Sign a message with ECDSA as the window's \"Sign \" does. The nonce is random in 1 .. "
      "n-1. " +
          std::string(kUnhashedNote));
  AddParamsOption(*command, options.Params, options.Index, "sign needs p a b n Gx Gy X");
  AddMessageOptions(*command, options.Message, text, file);
  AddFormatOption(*command, options.Format,
                  "text (default): \"r : ...\" and \"s : ...\" lines; json: {\"r\": ..., "
                  "\"s\": ...} with decimal strings");
  output = command
               ->add_option("--output", options.Output,
                            "Write the signature to FILE instead of standard output ('-'), "
                            "complete or not at all; a regular file or a new name, never the "
                            "--params or --message-file file")
               ->type_name("FILE");
  command->footer(Footer("Example:\n  velmorax-cli sign --params key.json --message 'Hello'\n\n"));
  return command;
}

CLI::App* AddVerify(CLI::App& app, TVerifyOptions& options, CLI::Option*& text,
                    CLI::Option*& file) {
  CLI::App* command = app.add_subcommand(
      "verify",
      "Verify an ECDSA signature as the window's \"Verify\" does and print its answer: "
      "\"Signature is valid. && so are the KEYS!\" (exit 0) or \"Signature is not valid.\" "
      "(exit 1). " +
          std::string(kUnhashedNote));
  AddParamsOption(*command, options.Params, options.Index, "verify needs p a b n Gx Gy Rx Ry");
  AddMessageOptions(*command, options.Message, text, file);
  command->add_option("--r", options.R, "First half of the signature (decimal)")
      ->type_name("R")
      ->required();
  command->add_option("--s", options.S, "Second half of the signature (decimal)")
      ->type_name("S")
      ->required();
  AddFormatOption(*command, options.Format,
                  "text (default): the answer line; json: {\"valid\": ..., \"answer\": ...}");
  command->footer(Footer(
      "Example:\n  velmorax-cli verify --params key.json --message 'Hello' --r 123 --s 456\n\n"));
  return command;
}

CLI::App* AddCheck(CLI::App& app, TCheckOptions& options) {
  CLI::App* command = app.add_subcommand(
      "check",
      "Check a parameter set from any source and print one verdict per check: p and n prime "
      "(exact below 10^8, else 40 strong probable-prime rounds) of at most " +
          std::to_string(kMaxCurveValueBits) +
          " bits, a, b, G, R in range, a non-singular curve, G and R on it, n*G = n*R = "
          "infinity, h*n in the Hasse interval, R = X*G, n != p, no embedding degree up to 20. "
          "A check whose inputs failed is NOT RUN. WARN (exit 0 unless --strict) marks an n "
          "below 60 bits and an X outside 1 .. n-1.");
  AddParamsOption(*command, options.Params, options.Index,
                  "check needs p a b n h Gx Gy, and uses X, Rx, Ry when present");
  command->add_flag("--strict", options.Strict, "Count a warning as a failed check (exit 1)");
  AddFormatOption(*command, options.Format,
                  "text (default): one line per check; json: {\"passed\": ..., \"checks\": "
                  "[{\"check\", \"verdict\", \"detail\"}, ...]}");
  command->footer(Footer("Example:\n  velmorax-cli check --params key.json\n\n",
                         "Exit status: 0 every check passed, 1 a check failed or was not run, "
                         "2 bad input or output that could not be written."));
  return command;
}

// A CLI11 message may span lines, and echoes what was typed; the contract is one line per
// bad input, with nothing in it that a terminal would act on.
std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n' || c == '\r') {
      line += ' ';
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      line += escaped;
    } else {
      line += c;
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace

namespace {

int RunCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app(
      "Elliptic-curve domain parameters by complex multiplication, ECDSA signatures and a "
      "parameter checker, for scripts and servers.",
      kProgram);
  app.require_subcommand(1, 1);
  app.set_version_flag("--version", std::string(kProgram) + " 0.1.0");
  app.footer(Footer("Run 'velmorax-cli COMMAND --help' for a command's options.\n"));

  TGenerateOptions generate;
  TSignOptions sign;
  TVerifyOptions verify;
  TCheckOptions check;
  CLI::Option *fieldBits, *start, *orderBits, *privateKey, *generateOutput;
  CLI::Option *signText, *signFile, *signOutput, *verifyText, *verifyFile;
  CLI::App* generateCommand =
      AddGenerate(app, generate, fieldBits, start, orderBits, privateKey, generateOutput);
  CLI::App* signCommand = AddSign(app, sign, signText, signFile, signOutput);
  CLI::App* verifyCommand = AddVerify(app, verify, verifyText, verifyFile);
  CLI::App* checkCommand = AddCheck(app, check);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error, out, err);  // --help, --version
    std::string message = OneLine(error.what());
    // CLI11 reports a misspelt command as a missing one; name what was typed instead.
    if (app.get_subcommands().empty()) {
      std::string typed;
      if (argc > 1) QuoteForMessage(argv[1], typed);
      message = argc <= 1           ? std::string("a command is required")
                : argv[1][0] == '-' ? typed + " is not an option before the command"
                                    : typed + " is not a command";
      message += "; the commands are generate, sign, verify and check";
    }
    err << kProgram << ": " << message << " (see " << kProgram << " --help)\n";
    return kExitBadInput;
  }

  // A refused input propagates as EBadInput to RunCli, which reports it.
  if (generateCommand->parsed()) {
    generate.HasFieldBits = fieldBits->count() > 0;
    generate.HasStart = start->count() > 0;
    generate.HasOrderBits = orderBits->count() > 0;
    generate.HasPrivateKey = privateKey->count() > 0;
    generate.HasOutput = generateOutput->count() > 0;
    return RunGenerate(generate, out);
  }
  if (signCommand->parsed()) {
    sign.Message.HasText = signText->count() > 0;
    sign.Message.HasFile = signFile->count() > 0;
    sign.HasOutput = signOutput->count() > 0;
    return RunSign(sign, out);
  }
  if (verifyCommand->parsed()) {
    verify.Message.HasText = verifyText->count() > 0;
    verify.Message.HasFile = verifyFile->count() > 0;
    return RunVerify(verify, out);
  }
  if (checkCommand->parsed()) return RunCheck(check, out);
  return kExitBadInput;
}

}  // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  // The last line of defence: whatever escapes a command is one line and status 2, never an
  // abort; what no input should cause says so.
  try {
    const int status = RunCommand(argc, argv, out, err);
    FlushOutput(out);
    return status;
  } catch (const EBadInput& error) {
    err << kProgram << ": " << OneLine(error.what()) << "\n";
  } catch (const std::bad_alloc&) {
    err << kProgram << ": out of memory\n";
  } catch (const std::exception& error) {
    err << kProgram << ": internal error, please report it: " << OneLine(error.what()) << "\n";
  } catch (...) {
    err << kProgram << ": internal error, please report it: unknown exception\n";
  }
  return kExitBadInput;
}

}  // namespace velmorax
