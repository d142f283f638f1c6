#include "GenerateCommand.h"

#include <chrono>
#include <thread>

#include "AtomicFile.h"
#include "CliError.h"
#include "DecimalInput.h"
#include "KeyFile.h"
#include "OutputFormat.h"
#include "ParameterFile.h"
#include "velmorax/EcCurve.h"
#include "velmorax/Random.h"

namespace velmorax {

namespace {

enum TStartMode : uint8_t {
  smWindowDraw,  // RandomStartText read as base-256 digits, as "Gen Params" does
  smFieldBits,   // RandomBitsExact(field bits)
  smGivenStart,  // --start, then each further curve from the prime before it
};

struct TGenerateRequest {
  TStartMode Mode = smWindowDraw;
  uint32_t FieldBits = 0;
  TBigInt Start;
  int32_t OrderBits = kWindowOrderBits;
  bool HasPrivateKey = false;
  TBigInt PrivateKey;
  int64_t Count = 1;
  TOutputFormat Format = ofText;
  bool KeyFile = false;  // --format pem or der: the standard encodings of the key
  TKeyEncoding KeyEncoding = kePem;
};

void ResolveOrderBits(const TGenerateOptions& options, uint32_t startBits,
                      TGenerateRequest& request) {
  // The group order is at most p + 1 + 2*sqrt(p), so n can only reach the start's size
  // minus one bit with a cofactor of 1 or 2; beyond that the prime search would not end.
  const int32_t maximum =
      request.Mode == smWindowDraw ? kWindowMaxOrderBits : static_cast<int32_t>(startBits) - 1;
  if (!options.HasOrderBits) {
    request.OrderBits = request.Mode == smWindowDraw
                            ? kWindowOrderBits
                            : static_cast<int32_t>(startBits) - kDefaultOrderMargin;
    return;
  }
  const std::string field =
      request.Mode == smWindowDraw ? "--order-bits"
      : request.Mode == smFieldBits
          ? "--order-bits (with --field-bits " + std::to_string(startBits) + ")"
          : "--order-bits (with a " + std::to_string(startBits) + "-bit --start)";
  int64_t bits = 0;
  ParseBoundedCount(field, options.OrderBits, kSmallestOrderBits, maximum, bits);
  request.OrderBits = static_cast<int32_t>(bits);
}

void ResolveRequest(const TGenerateOptions& options, TGenerateRequest& request) {
  if (options.HasFieldBits && options.HasStart) {
    throw EBadInput("--field-bits: cannot be combined with --start (the start fixes the size)");
  }
  request.KeyFile = options.Format == "pem" || options.Format == "der";
  if (!request.KeyFile) ParseOutputFormat(options.Format, request.Format);
  ParseBoundedCount("--count", options.Count, 1, kMaxCount, request.Count);
  if (request.KeyFile) {
    request.KeyEncoding = options.Format == "der" ? keDer : kePem;
    if (request.Count != 1) throw EBadInput("--count: a " + options.Format + " file holds one key");
    if (request.KeyEncoding == keDer && !options.HasOutput) {
      throw EBadInput("--format: der is a binary form; give --output FILE to write it");
    }
  }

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
    ParseDecimalField("--private-key", options.PrivateKey, srNonNegative, request.PrivateKey);
    if (request.PrivateKey.Limbs[0] == 1 && request.PrivateKey.Limbs[1] == 0) {
      throw EBadInput("--private-key: must be at least 1");
    }
    request.HasPrivateKey = true;
  }
}

// Two window draws within one tick of the clock give the same text, and so the same curve;
// waiting until the tick has moved past the previous draw keeps the curves of one run apart.
void WaitForTickAfter(uint32_t tick) {
  while (GetTickCount() == tick) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void DrawStart(const TGenerateRequest& request, bool first, const TBigInt& previousPrime,
               uint32_t& lastTick, TBigInt& start) {
  switch (request.Mode) {
    case smWindowDraw: {
      if (!first) WaitForTickAfter(lastTick);
      std::string text;
      RandomStartText(text);
      // Read after the draw: the draw's tick is this one or the one before.
      lastTick = GetTickCount();
      TextToBig(std::u16string(text.begin(), text.end()), start);
      break;
    }
    case smFieldBits:
      RandomBitsExact(request.FieldBits, start);
      break;
    case smGivenStart:
      // Each further curve starts above the prime before it, so a run is reproducible and
      // its curves are distinct.
      BigCopy(first ? request.Start : previousPrime, start);
      break;
  }
}

void GenerateSet(const TGenerateRequest& request, const TBigInt& start, TParameterSet& set) {
  TBigInt p, a, b, h, n;
  TECPoint G;
  BigCopy(start, p);
  GenerateNonSingularCurve(p, a, b, h, n, request.OrderBits, G);

  TBigInt X;
  if (request.HasPrivateKey) {
    TBigInt remainder;
    BigMod(request.PrivateKey, n, remainder);
    if (remainder.Limbs[0] == 1 && remainder.Limbs[1] == 0) {
      std::string decimal;
      BigToDecimalString(n, decimal);
      throw EBadInput("--private-key: is a multiple of the order n = " + decimal +
                      ", so the public key would be the point at infinity");
    }
    BigCopy(request.PrivateKey, X);
  } else {
    RandomScalar(n, X);
  }
  TECPoint R;
  EcPointMultiply(G, p, a, X, R);

  // The search takes the first usable discriminant of each prime, so that of the final p is
  // the one the curve was built with.
  uint8_t discriminant = 0;
  TOrderList orders;
  bool found = false;
  FindCmOrders(p, discriminant, orders, found);

  BigCopy(p, set.P);
  BigCopy(a, set.A);
  BigCopy(b, set.B);
  BigCopy(n, set.N);
  BigCopy(h, set.H);
  BigCopy(G.X, set.Gx);
  BigCopy(G.Y, set.Gy);
  BigCopy(X, set.X);
  BigCopy(R.X, set.Rx);
  BigCopy(R.Y, set.Ry);
  set.Present = FieldBit(pfP) | FieldBit(pfA) | FieldBit(pfB) | FieldBit(pfN) | FieldBit(pfH) |
                FieldBit(pfGx) | FieldBit(pfGy) | FieldBit(pfX) | FieldBit(pfRx) | FieldBit(pfRy);
  if (found) {
    DecimalStringToBig(std::to_string(discriminant), set.D);
    set.Present |= FieldBit(pfD);
  }
}

void FormatSet(const TParameterSet& set, TOutputFormat format, bool first, std::string& text) {
  text.clear();
  std::string body;
  if (format == ofJson) {
    FormatParameterSetJson(set, body);
    body += "\n";
  } else {
    FormatParameterSetText(set, body);
    // Sets in text form are told apart by a blank line.
    if (!first) text += "\n";
  }
  text += body;
}

}  // namespace

int RunGenerate(const TGenerateOptions& options, std::ostream& out) {
  TGenerateRequest request;
  ResolveRequest(options, request);
  // Refused before the search, which may take long, rather than after it.
  const bool toFile = options.HasOutput && !IsStandardOutput(options.Output);
  if (options.HasOutput) RequireOutputTarget("--output", options.Output);

  std::string collected;
  TBigInt previousPrime;
  uint32_t lastTick = 0;
  for (int64_t i = 0; i < request.Count; ++i) {
    TBigInt start;
    DrawStart(request, i == 0, previousPrime, lastTick, start);
    TParameterSet set;
    GenerateSet(request, start, set);
    BigCopy(set.P, previousPrime);
    std::string text;
    if (request.KeyFile) {
      FormatKeyFile("--format " + options.Format, set, request.KeyEncoding, text);
    } else {
      FormatSet(set, request.Format, i == 0, text);
    }
    if (toFile) {
      collected += text;
    } else {
      // A long run shows each curve as soon as it exists, and stops at once when standard
      // output cannot take it.
      out << text;
      FlushOutput(out);
    }
  }
  if (toFile) WriteFileAtomically("--output", options.Output, collected, faOwnerOnly);
  return kExitSuccess;
}

}  // namespace velmorax
