/*
 * Builds the velmorax-cli command line with CLI11: generate, sign, verify, check, plot, export and
 * curves. Each Add function binds options to the fields of that command's option struct and hands
 * back the Option pointers whose presence matters. After parsing, RunCommand copies each pointer's
 * count() into the struct's Has flags, because a field's default value cannot show whether the
 * option was typed. It then calls the one Run function of the chosen command. RunCli wraps
 * everything, so any failure ends as one sanitised line on err and the bad-input status.
 */
#include "CliApp.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "CheckCommand.h"
#include "CliError.h"
#include "DecimalInput.h"
#include "Digest.h"
#include "ExportCommand.h"
#include "GenerateCommand.h"
#include "OutputFormat.h"
#include "PlotCommand.h"
#include "SignVerifyCommands.h"
#include "velmorax/CurveChecks.h"
#include "velmorax/Version.h"

namespace velmorax {

namespace {

// Used as the prefix of every error line, as the name in the version text and as the program name
// in CLI11's help.
const char* const kProgram = "velmorax-cli";

// This is built at static initialisation from kMaxDecimalDigits, so the help always states the
// limit the parser enforces.
const std::string kNumbersNote =
    "Numbers are decimal integers: digits only, no spaces or '+' (only --r and --s may start "
    "with '-'); a value of more than " +
    std::to_string(kMaxDecimalDigits) + " digits is refused before it is read.";

// This is the default exit note for every footer; check passes its own, since NOT RUN also fails
// there.
const char* const kExitNote =
    "Exit status: 0 success, 1 signature not valid or a check failed, 2 bad input or output "
    "that could not be written.";

// What the window's scheme signs, said where sign and verify are explained.
const char* const kUnhashedNote =
    "The message is not hashed: only its first bitlen(n) - 1 bits are signed (its 8-bit "
    "character codes, characters above U+00FF as '?'), about 8 characters at the window's "
    "sizes. Messages that start alike share a signature: \"Pay Bob 10 EUR\" and \"Pay Bob "
    "1000000 EUR\" are signed and verified alike. For messages of any length use --hash "
    "sha256 (standard ECDSA on the message's digest).";

// Each --params option adds "; " and the keys its command reads, so one text serves every command.
const char* const kParamsHelp =
    "Parameter file: what 'generate --format json' writes (one JSON object, numbers as "
    "decimal strings), the text form 'generate' prints (\"label : value\" lines), or PEM or "
    "DER EC parameters, public key (SubjectPublicKeyInfo) or private key (PKCS#8 or SEC 1), "
    "told apart by their content";

// The closing help text of the program and of each command: what leads it, then the notes
// every command shares.
std::string Footer(const std::string& lead, const std::string& exitNote = kExitNote) {
  // The lead ends with a blank line, so the shared notes stand apart. For curves this gives the
  // example, the numbers note, then the exit note on its own line.
  return lead + kNumbersNote + "\n" + exitNote;
}

// --index I: which set of a --params file of several.
void AddIndexOption(CLI::App& command, std::string& index) {
  // The index is kept as a string and only described here; its range 1 to K is checked where the
  // file is read.
  command
      .add_option("--index", index,
                  "Which parameter set of a --params file that holds several (as 'generate "
                  "--count K' writes them, in either format), 1 to K; required for such a file")
      ->type_name("I");
}

// --params FILE, required, and --index I for a file of several sets; needs names the keys
// the command reads.
void AddParamsOption(CLI::App& command, std::string& params, std::string& index,
                     const std::string& needs) {
  // required() makes CLI11 refuse a sign or verify run without --params while parsing, before any
  // command code runs.
  command.add_option("--params", params, std::string(kParamsHelp) + "; " + needs)
      ->type_name("FILE")
      ->required();
  AddIndexOption(command, index);
}

// --params FILE or --curve NAME, exactly one of them.
void AddSourceOptions(CLI::App& command, TParameterSource& source, CLI::Option*& params,
                      CLI::Option*& curve, const std::string& needs) {
  // Giving both options is a parse error. Giving neither is not refused here, so the command must
  // decide that from HasParams and HasCurve.
  params = command.add_option("--params", source.Params, std::string(kParamsHelp) + "; " + needs)
               ->type_name("FILE");
  curve = command
              .add_option("--curve", source.Curve,
                          "A prime-field named curve of the installed OpenSSL instead of "
                          "--params (see 'velmorax-cli curves'; secp256r1 and P-256 work too)")
              ->type_name("NAME");
  params->excludes(curve);
}

void AddHashOption(CLI::App& command, std::string& hash) {
  // The type name shows the allowed hash names in the help; the string itself is validated by the
  // command.
  command
      .add_option("--hash", hash,
                  "none (default): the window's scheme, the message's own bits; otherwise "
                  "standard ECDSA on the leftmost bitlen(n) bits of the message's digest, as "
                  "OpenSSL and other tools sign (the message is taken as raw bytes)")
      ->type_name(kHashNames);
}

void AddFormatOption(CLI::App& command, std::string& format, const std::string& help) {
  command.add_option("--format", format, help)->type_name("text|json");
}

void AddMessageOptions(CLI::App& command, TMessageOptions& message, CLI::Option*& text,
                       CLI::Option*& file) {
  // Both pointers are returned so the caller can tell --message "" apart from no message option at
  // all.
  text = command
             .add_option("--message", message.Text,
                         "The message, as UTF-8 text (signed as the window signs the same "
                         "characters; with --hash, its bytes are hashed)")
             ->type_name("TEXT");
  file = command
             .add_option("--message-file", message.File,
                         "Read the message from FILE ('-' for standard input), UTF-8 unless "
                         "--hash is given. Without --hash only its first bitlen(n) - 1 bits are "
                         "signed, as with --message; with --hash every byte counts")
             ->type_name("FILE");
  text->excludes(file);
}

// The options of generate whose presence matters beyond their value.
struct TGenerateFlags {
  // These are filled in by AddGenerate and AddGenerateShape, then read after parsing to set
  // generate's Has flags.
  CLI::Option *FieldBits, *Start, *OrderBits, *PrivateKey, *Output, *MaxCofactor, *Discriminant,
      *Weak, *Threads;
};

// Shape, weak kinds and threads of generate.
void AddGenerateShape(CLI::App& command, TGenerateOptions& options, TGenerateFlags& flags) {
  // A flag binds a bool directly; its presence needs no separate tracking.
  command.add_flag("--prime-order", options.PrimeOrder,
                   "Only curves of prime order (h = 1). Discriminants 1 and 2 never give one "
                   "(their traces are even, so the group order is even): the search uses the "
                   "others");
  flags.MaxCofactor =
      command
          .add_option("--max-cofactor", options.MaxCofactor,
                      "Accept a cofactor h of at most H (n prime, of the minimum size); 1 to "
                      "10^18")
          ->type_name("H");
  flags.Discriminant = command
                           .add_option("--discriminant", options.Discriminant,
                                       "Build every curve with discriminant D, one of 1, 2, 3, "
                                       "7, 11, 19, 43, 67, 163; primes where D does not serve "
                                       "are skipped")
                           ->type_name("D");
  flags.Weak = command
                   .add_option("--weak", options.Weak,
                               "Deliberately weak curves for testing implementations (a "
                               "warning goes to standard error, JSON gets a \"weak\" key): "
                               "anomalous (#E = p), supersingular (#E = p + 1, embedding "
                               "degree 2), small-subgroup (n of 16 to 20 bits, large cofactor)")
                   ->type_name("KIND");
  // The help text is built from kMaxThreads, so the stated range follows the constant.
  flags.Threads = command
                      .add_option("--threads", options.Threads,
                                  "Threads that search (1 to " + std::to_string(kMaxThreads) +
                                      ", default: all cores); the output is the same for any "
                                      "number")
                      ->type_name("T");
}

CLI::App* AddGenerate(CLI::App& app, TGenerateOptions& options, TGenerateFlags& flags) {
  // These are references into flags, so each assignment below stores the Option pointer in the
  // caller's struct.
  CLI::Option*& fieldBits = flags.FieldBits;
  CLI::Option*& start = flags.Start;
  CLI::Option*& orderBits = flags.OrderBits;
  CLI::Option*& privateKey = flags.PrivateKey;
  CLI::Option*& output = flags.Output;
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
  // --count is not tracked for presence: only its value matters, with the default taken from the
  // field.
  command
      ->add_option("--count", options.Count,
                   "Number of parameter sets, 1 to " + std::to_string(kMaxCount) +
                       " (default 1). With --start, the first K primes above the start that "
                       "give a curve, ascending, so a run is reproducible. sign, verify and "
                       "check read one set of such a file back with --index I")
      ->type_name("K");
  // The shared helper sets the type name text|json; generate's option is then renamed to list pem
  // and der as well.
  AddFormatOption(*command, options.Format,
                  "text (default): one \"label : value\" line per number, a blank line "
                  "between sets; json: one JSON object per line (JSON Lines) with the keys "
                  "p a b n h D Gx Gy X Rx Ry, numbers as decimal strings; pem: the explicit EC "
                  "PARAMETERS, the PKCS#8 PRIVATE KEY and the PUBLIC KEY in one file; der: the "
                  "PKCS#8 private key alone (needs --output). pem and der take --count 1");
  command->get_option("--format")->type_name("text|json|pem|der");
  output = command
               ->add_option("--output", options.Output,
                            "Write to FILE instead of standard output ('-'); the file appears "
                            "complete or not at all, readable by its owner only (it holds "
                            "the private key). FILE must be a regular file or a new name: a "
                            "device, FIFO, folder or symbolic link is refused, not replaced")
               ->type_name("FILE");
  // A random start of B bits and an exact start are alternatives, so giving both is a parse error.
  fieldBits->excludes(start);
  AddGenerateShape(*command, options, flags);
  command->footer(
      Footer("Examples:\n"
             "  velmorax-cli generate\n"
             "  velmorax-cli generate --field-bits 256 --format json --output key.json\n"
             "  velmorax-cli generate --start 1208925819614629174706189 --format json\n"
             "  velmorax-cli generate --field-bits 128 --count 10 --format json\n"
             "  velmorax-cli generate --field-bits 256 --prime-order --discriminant 43\n"
             "  velmorax-cli generate --start 1208925819614629174706189 --count 1000 --threads 2\n"
             "  velmorax-cli generate --field-bits 160 --weak anomalous --format json\n"

             "  velmorax-cli generate --field-bits 256 --format pem --output key.pem\n\n"));
  return command;
}

// The Option pointers are out-parameters; RunCommand turns their counts into sign's Has flags.
CLI::App* AddSign(CLI::App& app, TSignOptions& options, CLI::Option*& text, CLI::Option*& file,
                  CLI::Option*& output, CLI::Option*& format, CLI::Option*& signatureFormat) {
  CLI::App* command = app.add_subcommand(
      "sign",
      "Sign a message with ECDSA as the window's \"Sign \" does. The nonce is random in 1 .. "
      "n-1. " +
          std::string(kUnhashedNote));
  AddParamsOption(*command, options.Params, options.Index, "sign needs p a b n Gx Gy X");
  AddMessageOptions(*command, options.Message, text, file);
  AddHashOption(*command, options.Hash);
  AddFormatOption(*command, options.Format,
                  "text (default): \"r : ...\" and \"s : ...\" lines; json: {\"r\": ..., "
                  "\"s\": ...} with decimal strings");
  // The --format option is fetched back so an explicit --format can be told apart from the "text"
  // default.
  format = command->get_option("--format");
  signatureFormat =
      command
          ->add_option("--signature-format", options.SignatureFormat,
                       "text or json as --format; der: the DER ECDSA-Sig-Value other tools "
                       "exchange; p1363: r and s big-endian, each as long as n in bytes. The "
                       "binary forms need --output")
          ->type_name("text|json|der|p1363");
  output = command
               ->add_option("--output", options.Output,
                            "Write the signature to FILE instead of standard output ('-'), "
                            "complete or not at all; a regular file or a new name, never the "
                            "--params or --message-file file")
               ->type_name("FILE");
  command->footer(
      Footer("Examples:\n  velmorax-cli sign --params key.json --message 'Hello'\n"
             "  velmorax-cli sign --params key.pem --hash sha256 --message-file doc.txt "
             "--signature-format der --output doc.sig\n\n"));
  return command;
}

// The options of verify whose presence matters beyond their value.
struct TVerifyPresence {
  // Each pointer records whether that option was given, so RunVerify can choose between --r/--s
  // and a --signature file.
  CLI::Option *Text, *File, *R, *S, *Signature, *SignatureFormat;
};

CLI::App* AddVerify(CLI::App& app, TVerifyOptions& options, TVerifyPresence& given) {
  CLI::App* command = app.add_subcommand(
      "verify",
      "Verify an ECDSA signature as the window's \"Verify\" does and print its answer: "
      "\"Signature is valid. && so are the KEYS!\" (exit 0) or \"Signature is not valid.\" "
      "(exit 1). " +
          std::string(kUnhashedNote));
  AddParamsOption(*command, options.Params, options.Index, "verify needs p a b n Gx Gy Rx Ry");
  AddMessageOptions(*command, options.Message, given.Text, given.File);
  AddHashOption(*command, options.Hash);
  // Neither --r nor --s is required, because a --signature file may stand in for them. The choice
  // is left to RunVerify.
  given.R = command->add_option("--r", options.R, "First half of the signature (decimal)")
                ->type_name("R");
  given.S = command->add_option("--s", options.S, "Second half of the signature (decimal)")
                ->type_name("S");
  given.Signature = command
                        ->add_option("--signature", options.Signature,
                                     "Read the signature from FILE instead of --r and --s; a "
                                     "malformed one is not valid (exit 1)")
                        ->type_name("FILE");
  given.SignatureFormat =
      command
          ->add_option("--signature-format", options.SignatureFormat,
                       "Form of the --signature file: der (default; strict DER only) or p1363 "
                       "(exactly twice the byte length of n)")
          ->type_name("der|p1363");
  AddFormatOption(*command, options.Format,
                  "text (default): the answer line; json: {\"valid\": ..., \"answer\": ...}");
  command->footer(Footer(
      "Examples:\n  velmorax-cli verify --params key.json --message 'Hello' --r 123 --s 456\n"
      "  velmorax-cli verify --params key.pem --hash sha256 --message-file doc.txt "
      "--signature doc.sig\n\n"));
  return command;
}

CLI::App* AddCheck(CLI::App& app, TCheckOptions& options, CLI::Option*& params,
                   CLI::Option*& curve) {
  // The help states the checks and their thresholds, so it has to be kept in step with the
  // checker.
  CLI::App* command = app.add_subcommand(
      "check",
      "Check a parameter set from any source and print one verdict per check: p and n prime "
      "(exact below 10^8, else 40 strong probable-prime rounds) of at most " +
          std::to_string(kMaxCurveValueBits) +
          " bits, a, b, G, R in range, a non-singular curve, G and R on it, n*G = n*R = "
          "infinity, h*n in the Hasse interval, R = X*G, n != p, no embedding degree up to 20. "
          "A check whose inputs failed is NOT RUN. WARN (exit 0 unless --strict) marks an n "
          "below 60 bits and an X outside 1 .. n-1.");
  AddSourceOptions(*command, options.Source, params, curve,
                   "check needs p a b n h Gx Gy, and uses X, Rx, Ry when present");
  // AddSourceOptions adds no --index, so check adds it here, bound to the source's own index.
  AddIndexOption(*command, options.Source.Index);
  command->add_flag("--strict", options.Strict, "Count a warning as a failed check (exit 1)");
  AddFormatOption(*command, options.Format,
                  "text (default): one line per check; json: {\"passed\": ..., \"checks\": "
                  "[{\"check\", \"verdict\", \"detail\"}, ...]}");
  // The second argument replaces the shared exit note with check's own meaning of status 1.
  command->footer(
      Footer("Examples:\n  velmorax-cli check --params key.json\n"
             "  velmorax-cli check --curve brainpoolP384r1\n\n",
             "Exit status: 0 every check passed, 1 a check failed or was not run, "
             "2 bad input or output that could not be written."));
  return command;
}

CLI::App* AddExport(CLI::App& app, TExportOptions& options, CLI::Option*& params,
                    CLI::Option*& curve, CLI::Option*& output) {
  CLI::App* command = app.add_subcommand(
      "export",
      "Write a parameter set, or a part of it, in the standard forms other tools read, with "
      "explicit curve parameters (prime field, a, b, uncompressed G, n, h).");
  AddSourceOptions(*command, options.Source, params, curve,
                   "params needs p a b n h Gx Gy, public also Rx Ry, private also X");
  command
      ->add_option("--part", options.Part,
                   "params (default): EC PARAMETERS; private: the private key as PKCS#8 "
                   "PRIVATE KEY; public: the public key as SubjectPublicKeyInfo PUBLIC KEY")
      ->type_name("params|private|public");
  // Export takes only pem and der, so it sets its own option instead of using the text|json
  // helper.
  command->add_option("--format", options.Format, "pem (default) or der (needs --output)")
      ->type_name("pem|der");
  output = command
               ->add_option("--output", options.Output,
                            "Write to FILE instead of standard output, whole or not at all "
                            "(readable by its owner only for the private key)")
               ->type_name("FILE");
  command->footer(Footer(
      "Examples:\n  velmorax-cli export --params key.json --part public --output key.pub.pem\n"
      "  velmorax-cli export --curve secp256k1 --format der --output secp256k1.der\n\n"));
  return command;
}

CLI::App* AddCurves(CLI::App& app) {
  // This command has no options; RunCommand calls RunCurves as soon as it is parsed.
  CLI::App* command = app.add_subcommand(
      "curves",
      "List the prime-field named curves of the installed OpenSSL that --curve takes, one "
      "per line with its description.");
  command->footer(Footer("Example:\n  velmorax-cli curves\n\n"));
  return command;
}

// Progress is drawn only for a person: standard error of the process, on a terminal.
bool IsTerminal(const std::ostream& err) {
  // Compares the stream's identity with std::cerr, so a caller passing any other stream never gets
  // progress. It also requires fd 2 to be a terminal.
  return &err == &std::cerr && isatty(STDERR_FILENO) == 1;
}

CLI::App* AddPlot(CLI::App& app, TPlotOptions& options, CLI::Option*& params,
                  CLI::Option*& fieldBits, CLI::Option*& output) {
  CLI::App* command = app.add_subcommand(
      "plot",
      "Draw a curve over a small field as SVG, for teaching: every affine point on axes with "
      "ticks, the subgroup of order n that G generates in its own colour, G and its first "
      "multiples named, the equation and the group order in the title. Only p < 2^12.");
  params = command
               ->add_option("--params", options.Params,
                            std::string(kParamsHelp) + "; plot needs p a b Gx Gy, p < 4096")
               ->type_name("FILE");
  fieldBits = command
                  ->add_option("--field-bits", options.FieldBits,
                               "Draw a fresh small curve instead: p of B bits (5 to 12), n the "
                               "largest prime factor of the order (at least 3)")
                  ->type_name("B");
  output = command
               ->add_option("--output", options.Output,
                            "Write the SVG to FILE instead of standard output (complete or not "
                            "at all)")
               ->type_name("FILE");
  // Drawing from a file and drawing a fresh curve are alternatives; giving both is a parse error.
  params->excludes(fieldBits);
  command->footer(
      Footer("Examples:\n  velmorax-cli plot --field-bits 7 --output curve.svg\n"
             "  velmorax-cli plot --params small.json --output curve.svg\n\n"));
  return command;
}

// A CLI11 message may span lines, and echoes what was typed; the contract is one line per
// bad input, with nothing in it that a terminal would act on.
std::string OneLine(const std::string& text) {
  // Newlines become spaces, and every other control byte or byte from 0x7F upward becomes \xNN.
  // For example, "bad\nvalue" plus an escape byte becomes "bad value\x1B", and a two-byte UTF-8
  // character shows as two escapes.
  std::string line;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n' || c == '\r') {
      line += ' ';
    } else if (byte < 0x20 || byte >= 0x7F) {
      // "\xNN" and its terminator need 5 bytes, so 8 leaves room.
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
  // The option structs below must outlive parse(), because CLI11 writes the parsed values straight
  // into their fields.
  CLI::App app(
      "Elliptic-curve domain parameters by complex multiplication, ECDSA signatures and a "
      "parameter checker, for scripts and servers.",
      kProgram);
  // Exactly one command per run; none or two is a parse error.
  app.require_subcommand(1, 1);
  app.set_version_flag("--version", std::string(kProgram) + " " + kVelmoraxVersion);
  app.footer(Footer("Run 'velmorax-cli COMMAND --help' for a command's options.\n"));

  TGenerateOptions generate;
  TSignOptions sign;
  TVerifyOptions verify;
  TCheckOptions check;
  TExportOptions exportOptions;
  // These are value-initialised, so every pointer is null until its Add function sets it.
  TGenerateFlags generateFlags{};
  CLI::Option *signText, *signFile, *signOutput, *signFormat, *signSignatureFormat;
  CLI::Option *checkParams, *checkCurve, *exportParams, *exportCurve, *exportOutput;
  TVerifyPresence verifyGiven{};
  CLI::App* generateCommand = AddGenerate(app, generate, generateFlags);
  CLI::App* signCommand =
      AddSign(app, sign, signText, signFile, signOutput, signFormat, signSignatureFormat);
  CLI::App* verifyCommand = AddVerify(app, verify, verifyGiven);
  CLI::App* checkCommand = AddCheck(app, check, checkParams, checkCurve);
  TPlotOptions plot;
  CLI::Option *plotParams, *plotFieldBits, *plotOutput;
  CLI::App* plotCommand = AddPlot(app, plot, plotParams, plotFieldBits, plotOutput);
  CLI::App* exportCommand = AddExport(app, exportOptions, exportParams, exportCurve, exportOutput);
  CLI::App* curvesCommand = AddCurves(app);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Help and version arrive as parse errors with exit code 0. app.exit prints them and returns
    // that code.
    if (error.get_exit_code() == 0) return app.exit(error, out, err);  // --help, --version
    std::string message = OneLine(error.what());
    // CLI11 reports a misspelt command as a missing one; name what was typed instead.
    if (app.get_subcommands().empty()) {
      std::string typed;
      if (argc > 1) QuoteForMessage(argv[1], typed);
      // A first argument that starts with '-', as in "velmorax-cli --verbose generate", is
      // reported as an option placed before the command.
      message = argc <= 1           ? std::string("a command is required")
                : argv[1][0] == '-' ? typed + " is not an option before the command"
                                    : typed + " is not a command";
      message += "; the commands are generate, sign, verify, check, plot, export and curves";
    }
    // Every parse failure gives one line of the form "velmorax-cli: message (see velmorax-cli
    // --help)" and the bad-input status.
    err << kProgram << ": " << message << " (see " << kProgram << " --help)\n";
    return kExitBadInput;
  }

  // A refused input propagates as EBadInput to RunCli, which reports it.
  if (generateCommand->parsed()) {
    // count() is 0 when an option was omitted, even though its field still holds a default. The
    // Has flags carry that difference to RunGenerate.
    generate.HasFieldBits = generateFlags.FieldBits->count() > 0;
    generate.HasStart = generateFlags.Start->count() > 0;
    generate.HasOrderBits = generateFlags.OrderBits->count() > 0;
    generate.HasPrivateKey = generateFlags.PrivateKey->count() > 0;
    generate.HasOutput = generateFlags.Output->count() > 0;
    generate.HasMaxCofactor = generateFlags.MaxCofactor->count() > 0;
    generate.HasDiscriminant = generateFlags.Discriminant->count() > 0;
    generate.HasWeak = generateFlags.Weak->count() > 0;
    generate.HasThreads = generateFlags.Threads->count() > 0;
    // Progress is drawn only when err is the process's standard error and that is a terminal.
    return RunGenerate(generate, out, err, IsTerminal(err));
  }
  if (signCommand->parsed()) {
    sign.Message.HasText = signText->count() > 0;
    sign.Message.HasFile = signFile->count() > 0;
    sign.HasOutput = signOutput->count() > 0;
    sign.HasFormat = signFormat->count() > 0;
    sign.HasSignatureFormat = signSignatureFormat->count() > 0;
    return RunSign(sign, out);
  }
  if (verifyCommand->parsed()) {
    verify.Message.HasText = verifyGiven.Text->count() > 0;
    verify.Message.HasFile = verifyGiven.File->count() > 0;
    verify.HasR = verifyGiven.R->count() > 0;
    verify.HasS = verifyGiven.S->count() > 0;
    verify.HasSignature = verifyGiven.Signature->count() > 0;
    verify.HasSignatureFormat = verifyGiven.SignatureFormat->count() > 0;
    return RunVerify(verify, out, err);
  }
  if (checkCommand->parsed()) {
    check.Source.HasParams = checkParams->count() > 0;
    check.Source.HasCurve = checkCurve->count() > 0;
    return RunCheck(check, out);
  }
  if (exportCommand->parsed()) {
    exportOptions.Source.HasParams = exportParams->count() > 0;
    exportOptions.Source.HasCurve = exportCurve->count() > 0;
    exportOptions.HasOutput = exportOutput->count() > 0;
    return RunExport(exportOptions, out);
  }
  if (plotCommand->parsed()) {
    plot.HasParams = plotParams->count() > 0;
    plot.HasFieldBits = plotFieldBits->count() > 0;
    plot.HasOutput = plotOutput->count() > 0;
    return RunPlot(plot, out);
  }
  if (curvesCommand->parsed()) return RunCurves(out);
  // This is reached only if no registered command reports itself parsed.
  return kExitBadInput;
}

}  // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  // The last line of defence: whatever escapes a command is one line and status 2, never an
  // abort; what no input should cause says so.
  try {
    const int status = RunCommand(argc, argv, out, err);
    // The output is flushed inside the try, so an exception raised while flushing is reported like
    // any other failure.
    FlushOutput(out);
    return status;
  } catch (const EBadInput& error) {
    // A refused input gets its message on one line, with no internal-error wording.
    err << kProgram << ": " << OneLine(error.what()) << "\n";
  } catch (const std::bad_alloc&) {
    err << kProgram << ": out of memory\n";
  } catch (const std::exception& error) {
    // Any other standard exception is shown as an internal error, its text passed through OneLine
    // as well.
    err << kProgram << ": internal error, please report it: " << OneLine(error.what()) << "\n";
  } catch (...) {
    err << kProgram << ": internal error, please report it: unknown exception\n";
  }
  // Every caught exception falls through to here, so the process returns the bad-input status
  // instead of aborting.
  return kExitBadInput;
}

}  // namespace velmorax
