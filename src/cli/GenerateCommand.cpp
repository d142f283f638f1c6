/*
 * Turns the generate command's option strings into a request, draws the start values, runs the
 * parameter search and writes each set it produces. ResolveRequest checks and converts every
 * option and refuses conflicting combinations before any search begins. RunGenerate draws the
 * starts unless --start was given, then runs GenParamsFromStart or GenParamsFromStarts under an
 * interrupt guard and a progress display. Each finished set goes to a sink that formats it as
 * text, JSON or a PEM/DER key file. The sink writes each set straight to standard output, or
 * collects all of them for one atomic file write at the end, which is skipped when the run is
 * stopped.
 */
#include "GenerateCommand.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "AtomicFile.h"
#include "CliError.h"
#include "DecimalInput.h"
#include "Interrupt.h"
#include "KeyFile.h"
#include "OutputFormat.h"
#include "ParameterFile.h"
#include "Progress.h"
#include "velmorax/CurveShape.h"
#include "velmorax/EcCurve.h"
#include "velmorax/GenParams.h"
#include "velmorax/Random.h"

namespace velmorax {

namespace {

// ResolveRequest picks smFieldBits for --field-bits and smGivenStart for --start; otherwise the
// mode stays smWindowDraw.
enum TStartMode : uint8_t {
  smWindowDraw,  // RandomStartText read as base-256 digits, as "Gen Params" does
  smFieldBits,   // RandomBitsExact(field bits)
  smGivenStart,  // --start, then each further curve from the prime before it
};

// The options after checking. Batch carries the count, threads, search options and private key
// into the search.
struct TGenerateRequest {
  TStartMode Mode = smWindowDraw;
  uint32_t FieldBits = 0;
  TBigInt Start;
  TBatchRequest Batch;
  TOutputFormat Format = ofText;
  bool KeyFile = false;  // --format pem or der: the standard encodings of the key
  TKeyEncoding KeyEncoding = kePem;
};

struct TWeakName {
  const char* Name;
  TWeakKind Kind;
  const char* Fault;
};

// Maps each --weak name to its kind and to the fault shown in the warning.
constexpr TWeakName kWeakNames[] = {
    {"anomalous", wkAnomalous, "#E = p, so discrete logarithms take polynomial time"},
    {"supersingular", wkSupersingular,
     "#E = p + 1, embedding degree 2, so discrete logarithms move to GF(p^2)"},
    {"small-subgroup", wkSmallSubgroup,
     "n has 16 to 20 bits, so a discrete logarithm takes seconds"},
};

const TWeakName& WeakNameOf(TWeakKind kind) {
  for (const TWeakName& name : kWeakNames) {
    if (name.Kind == kind) return name;
  }
  // Reached only for a kind with no entry, which then gets the first entry.
  return kWeakNames[0];
}

void ResolveOrderBits(const TGenerateOptions& options, uint32_t startBits,
                      TGenerateRequest& request) {
  // The group order is at most p + 1 + 2*sqrt(p), so n can only reach the start's size
  // minus one bit with a cofactor of 1 or 2; beyond that the prime search would not end.
  const int32_t maximum =
      request.Mode == smWindowDraw ? kWindowMaxOrderBits : static_cast<int32_t>(startBits) - 1;
  TSearchOptions& search = request.Batch.Options;
  if (!options.HasOrderBits) {
    search.MinOrderBits = request.Mode == smWindowDraw
                              ? kWindowOrderBits
                              : static_cast<int32_t>(startBits) - kDefaultOrderMargin;
    return;
  }
  // search.Weak is set by ResolveShape, so ResolveRequest must call that first.
  if (options.HasWeak && search.Weak == wkSmallSubgroup) {
    throw EBadInput(
        "--order-bits: cannot be combined with --weak small-subgroup (its n has 16 "
        "to 20 bits by design)");
  }
  // The message names whatever fixed the upper limit: the window, --field-bits or --start.
  const std::string field =
      request.Mode == smWindowDraw ? "--order-bits"
      : request.Mode == smFieldBits
          ? "--order-bits (with --field-bits " + std::to_string(startBits) + ")"
          : "--order-bits (with a " + std::to_string(startBits) + "-bit --start)";
  int64_t bits = 0;
  ParseBoundedCount(field, options.OrderBits, kSmallestOrderBits, maximum, bits);
  search.MinOrderBits = static_cast<int32_t>(bits);
}

// --prime-order, --max-cofactor, --discriminant and --weak, and the pairs that cannot go
// together.
void ResolveShape(const TGenerateOptions& options, TSearchOptions& search) {
  if (options.HasWeak) {
    bool known = false;
    // The names are distinct, so at most one entry matches; the loop needs no break.
    for (const TWeakName& name : kWeakNames) {
      if (options.Weak == name.Name) {
        search.Weak = name.Kind;
        known = true;
      }
    }
    if (!known) {
      std::string quoted;
      QuoteForMessage(options.Weak, quoted);
      throw EBadInput("--weak: " + quoted +
                      " is not a weak kind; use anomalous, supersingular or small-subgroup");
    }
    // Only --prime-order and --max-cofactor are refused here; --discriminant is checked against
    // the weak kind below.
    if (options.PrimeOrder || options.HasMaxCofactor) {
      throw EBadInput(std::string("--weak: cannot be combined with ") +
                      (options.PrimeOrder ? "--prime-order" : "--max-cofactor") +
                      " (a weak curve has its own shape)");
    }
  }
  if (options.PrimeOrder && options.HasMaxCofactor) {
    throw EBadInput(
        "--prime-order: cannot be combined with --max-cofactor (it means "
        "--max-cofactor 1)");
  }
  if (options.PrimeOrder) search.MaxCofactor = 1;
  if (options.HasMaxCofactor) {
    int64_t bound = 0;
    ParseBoundedCount("--max-cofactor", options.MaxCofactor, 1, kMaxCofactorBound, bound);
    search.MaxCofactor = static_cast<uint64_t>(bound);
  }
  if (!options.HasDiscriminant) return;
  int64_t D = 0;
  // The range check comes first so that the cast to uint32_t holds. The class-number-one test then
  // narrows the value to the nine listed.
  ParseBoundedCount("--discriminant", options.Discriminant, 1, 163, D);
  if (!IsClassNumberOneDiscriminant(static_cast<uint32_t>(D))) {
    throw EBadInput("--discriminant: " + std::to_string(D) +
                    " is not a class-number-one discriminant; use one of 1, 2, 3, 7, 11, 19, 43, "
                    "67, 163");
  }
  const std::string named = "--discriminant " + std::to_string(D);
  // MaxCofactor is 1 here only through --prime-order or --max-cofactor 1, both set just above.
  if (search.MaxCofactor == 1 && (D == 1 || D == 2)) {
    throw EBadInput(named + ": gives an even group order (its traces are even), so " +
                    (options.PrimeOrder ? "--prime-order" : "--max-cofactor 1") +
                    " cannot be met; use 3, 7, 11, 19, 43, 67 or 163");
  }
  // D = 7 gives 7 mod 8 and is refused; D = 11 gives 3 and is accepted.
  if (search.Weak == wkAnomalous && D % 8 != 3) {
    throw EBadInput(named +
                    ": has no anomalous curves (4p = 1 + D*v^2 with p odd needs D = 3 mod 8); "
                    "use 3, 11, 19, 43, 67 or 163");
  }
  if (search.Weak == wkSupersingular && D != 1 && D != 3) {
    throw EBadInput(named +
                    ": supersingular curves are built with D = 1 (p = 3 mod 4) or D = 3 "
                    "(p = 2 mod 3); use 1 or 3");
  }
  // D is at most 163, so it fits in uint8_t.
  search.Discriminant = static_cast<uint8_t>(D);
}

void ResolveRequest(const TGenerateOptions& options, TGenerateRequest& request) {
  if (options.HasFieldBits && options.HasStart) {
    throw EBadInput("--field-bits: cannot be combined with --start (the start fixes the size)");
  }
  // pem and der choose the key-file path and skip ParseOutputFormat; any other string must be an
  // output format it knows.
  request.KeyFile = options.Format == "pem" || options.Format == "der";
  if (!request.KeyFile) ParseOutputFormat(options.Format, request.Format);
  // A key file holds one key, so the count is checked against 1 only after it has been parsed.
  ParseBoundedCount("--count", options.Count, 1, kMaxCount, request.Batch.Count);
  if (request.KeyFile) {
    request.KeyEncoding = options.Format == "der" ? keDer : kePem;
    if (request.Batch.Count != 1) {
      throw EBadInput("--count: a " + options.Format + " file holds one key");
    }
    if (request.KeyEncoding == keDer && !options.HasOutput) {
      throw EBadInput("--format: der is a binary form; give --output FILE to write it");
    }
  }
  if (options.HasThreads) {
    int64_t threads = 0;
    ParseBoundedCount("--threads", options.Threads, 1, kMaxThreads, threads);
    request.Batch.Threads = static_cast<uint32_t>(threads);
  } else {
    // hardware_concurrency returns 0 when the count is unknown, so at least one thread is used.
    request.Batch.Threads = std::max(1u, std::thread::hardware_concurrency());
  }
  ResolveShape(options, request.Batch.Options);

  // In window mode startBits stays 0; ResolveOrderBits then uses the window limits instead.
  uint32_t startBits = 0;
  if (options.HasFieldBits) {
    int64_t bits = 0;
    ParseBoundedCount("--field-bits", options.FieldBits, kMinFieldBits, kMaxFieldBits, bits);
    request.Mode = smFieldBits;
    request.FieldBits = static_cast<uint32_t>(bits);
    startBits = request.FieldBits;
  } else if (options.HasStart) {
    ParseDecimalField("--start", options.Start, srNonNegative, request.Start);
    std::string binary;
    // The bit length is read off the binary text: a start of 1000 is "1111101000", 10 bits, below
    // kMinFieldBits and refused.
    BigToBinaryString(request.Start, binary);
    // Zero's binary text is "0", yet it has no bits.
    startBits = binary == "0" ? 0 : static_cast<uint32_t>(binary.size());
    if (startBits < kMinFieldBits || startBits > kMaxFieldBits) {
      throw EBadInput("--start: has " + std::to_string(startBits) + " bits; a start must have " +
                      std::to_string(kMinFieldBits) + " to " + std::to_string(kMaxFieldBits) +
                      " bits");
    }
    request.Mode = smGivenStart;
  }
  ResolveOrderBits(options, startBits, request);

  if (options.HasPrivateKey) {
    ParseDecimalField("--private-key", options.PrivateKey, srNonNegative, request.Batch.PrivateKey);
    if (request.Batch.PrivateKey.Limbs[0] == 1 && request.Batch.PrivateKey.Limbs[1] == 0) {
      throw EBadInput("--private-key: must be at least 1");
    }
    request.Batch.HasPrivateKey = true;
  }
}

// Two window draws within one tick of the clock give the same text, and so the same curve;
// waiting until the tick has moved past the previous draw keeps the curves of one run apart.
void WaitForTickAfter(uint32_t tick) {
  while (GetTickCount() == tick) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// The starts of a run without --start, drawn before any search begins.
void DrawStarts(const TGenerateRequest& request, std::vector<TBigInt>& starts) {
  // One start per requested set.
  starts.resize(static_cast<size_t>(request.Batch.Count));
  uint32_t lastTick = 0;
  for (size_t i = 0; i < starts.size(); ++i) {
    if (request.Mode == smFieldBits) {
      // Random bits do not depend on the clock, so these draws need no waiting.
      RandomBitsExact(request.FieldBits, starts[i]);
      continue;
    }
    // The first draw never waits. Each later draw waits past the tick recorded after the draw
    // before it.
    if (i != 0) WaitForTickAfter(lastTick);
    std::string text;
    RandomStartText(text);
    // Read after the draw: the draw's tick is this one or the one before.
    lastTick = GetTickCount();
    // Each byte of the text is widened on its own to a char16_t for TextToBig.
    TextToBig(std::u16string(text.begin(), text.end()), starts[i]);
  }
}

void ToParameterSet(const TGenParams& made, TParameterSet& set) {
  const TShapedCurve& curve = made.Curve;
  BigCopy(curve.P, set.P);
  BigCopy(curve.A, set.A);
  BigCopy(curve.B, set.B);
  BigCopy(curve.N, set.N);
  BigCopy(curve.H, set.H);
  // curve.D is a plain integer, so it passes through decimal text into the big-integer field.
  DecimalStringToBig(std::to_string(curve.D), set.D);
  BigCopy(curve.G.X, set.Gx);
  BigCopy(curve.G.Y, set.Gy);
  BigCopy(made.X, set.X);
  BigCopy(made.R.X, set.Rx);
  BigCopy(made.R.Y, set.Ry);
  // All eleven fields are marked, the private key among them.
  set.Present = FieldBit(pfP) | FieldBit(pfA) | FieldBit(pfB) | FieldBit(pfN) | FieldBit(pfH) |
                FieldBit(pfD) | FieldBit(pfGx) | FieldBit(pfGy) | FieldBit(pfX) | FieldBit(pfRx) |
                FieldBit(pfRy);
}

void CheckPrivateKey(const TGenParams& made) {
  // A public point at infinity means the given key is a multiple of n. RunGenerate checks this
  // only when --private-key was given.
  if (!made.R.Infinity) return;
  std::string decimal;
  BigToDecimalString(made.Curve.N, decimal);
  throw EBadInput("--private-key: is a multiple of the order n = " + decimal +
                  ", so the public key would be the point at infinity");
}

void FormatSet(const TGenParams& made, TOutputFormat format, bool first, std::string& text) {
  TParameterSet set;
  ToParameterSet(made, set);
  text.clear();
  std::string body;
  if (format == ofJson) {
    FormatParameterSetJson(set, body);
    if (made.Curve.Weak != wkNone) {
      // ordered_json keeps the field order of FormatParameterSetJson and appends "weak" last.
      // dump() with no indent writes the object compact.
      auto object = nlohmann::ordered_json::parse(body);
      object["weak"] = WeakNameOf(made.Curve.Weak).Name;
      body = object.dump();
    }
    body += "\n";
  } else {
    FormatParameterSetText(set, body);
    // Sets in text form are told apart by a blank line.
    if (!first) text += "\n";
  }
  text += body;
}

}  // namespace

int RunGenerate(const TGenerateOptions& options, std::ostream& out, std::ostream& err,
                bool errIsTerminal) {
  TGenerateRequest request;
  ResolveRequest(options, request);
  // Refused before the search, which may take long, rather than after it.
  const bool toFile = options.HasOutput && !IsStandardOutput(options.Output);
  if (options.HasOutput) RequireOutputTarget("--output", options.Output);

  const TWeakKind weak = request.Batch.Options.Weak;
  if (weak != wkNone) {
    const TWeakName& name = WeakNameOf(weak);
    err << "velmorax-cli: warning: deliberately weak curves (" << name.Name << ": " << name.Fault
        << "); use them only to test that an implementation refuses them\n";
  }

  std::vector<TBigInt> starts;
  if (request.Mode != smGivenStart) DrawStarts(request, starts);

  std::string collected;
  int64_t written = 0;
  // written counts the sets formatted so far. It decides the blank line between text sets and is
  // reported if the run is stopped.
  const TBatchSink sink = [&](TGenParams& made) {
    if (request.Batch.HasPrivateKey) CheckPrivateKey(made);
    std::string text;
    if (request.KeyFile) {
      TParameterSet set;
      ToParameterSet(made, set);
      FormatKeyFile("--format " + options.Format, set, request.KeyEncoding, text);
    } else {
      FormatSet(made, request.Format, written == 0, text);
    }
    ++written;
    if (toFile) {
      collected += text;
    } else {
      // A long run shows each curve as soon as it exists, and stops at once when standard
      // output cannot take it.
      out << text;
      FlushOutput(out);
    }
  };

  TSearchControl control;
  bool stopped = false;
  {
    const TInterruptGuard interrupt(control);
    const TProgressDisplay progress(err, control, request.Batch.Count, errIsTerminal);
    if (request.Mode == smGivenStart) {
      GenParamsFromStart(request.Start, request.Batch, &control, sink, stopped);
    } else {
      GenParamsFromStarts(starts, request.Batch, &control, sink, stopped);
    }
  }
  // Sets already printed to standard output stay there; collected text is dropped.
  if (stopped) {
    err << "velmorax-cli: interrupted after " << written << " of " << request.Batch.Count << " sets"
        << (toFile ? "; --output was not written" : "") << "\n";
    return kExitInterrupted;
  }
  // Every set carries the private key X, so the file is readable by its owner only.
  if (toFile) WriteFileAtomically("--output", options.Output, collected, faOwnerOnly);
  return kExitSuccess;
}

}  // namespace velmorax
