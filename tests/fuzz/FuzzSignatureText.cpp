// Signature texts and messages: the message bytes go through the UTF-8 reader (whose result
// must encode back to the same bytes), r and s through the decimal reader; whatever reads
// is verified without an exception, and a signature made for the message verifies.
#include "CliError.h"
#include "DecimalInput.h"
#include "FuzzSupport.h"
#include "Utf8.h"
#include "velmorax/ECDSA.h"

using namespace velmorax;
using namespace velmorax::fuzz;

namespace {

// A 60-bit curve with a key pair (y^2 = x^3 + x, n prime of 59 bits): small enough for many
// runs a second, large enough for messages of several characters.
struct TFixedKey {
  TBigInt P, A, N, X;
  TECPoint G, R;
  TFixedKey() {
    DecimalStringToBig("1152921504606849283", P);
    DecimalStringToBig("1", A);
    DecimalStringToBig("288230376151712321", N);
    DecimalStringToBig("123456789", X);
    DecimalStringToBig("1098764238130078260", G.X);
    DecimalStringToBig("298702353701665530", G.Y);
    DecimalStringToBig("279835506068978410", R.X);
    DecimalStringToBig("1102675713463622630", R.Y);
  }
};

const TFixedKey& Key() {
  static const TFixedKey key;
  return key;
}

// The UTF-8 bytes of UTF-16 code units (surrogate pairs joined).
std::string EncodeUtf8(const std::u16string& text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size()) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (code < 0x80) {
      bytes += static_cast<char>(code);
    } else if (code < 0x800) {
      bytes += static_cast<char>(0xC0 | (code >> 6));
      bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      bytes += static_cast<char>(0xE0 | (code >> 12));
      bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      bytes += static_cast<char>(0xF0 | (code >> 18));
      bytes += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return bytes;
}

bool ReadsAsDecimal(const std::string& field, const std::string& text) {
  TBigInt value;
  try {
    ParseDecimalField(field, text, srAnySign, value);
  } catch (const EBadInput& error) {
    const std::string line = error.what();
    FUZZ_CHECK(line.rfind(field + ": ", 0) == 0, "error names the option: " + line);
    for (char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      FUZZ_CHECK(byte >= 0x20 && byte < 0x7F, "error line is printable ASCII: " + line);
    }
    return false;
  }
  FUZZ_CHECK(BigIsNormalForm(value), "normal form after ParseDecimalField");
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::vector<std::string> parts = SplitInput(data, size, '\n', 3);
  const std::string& bytes = parts[0];
  std::u16string message;
  bool ok = false;
  size_t badOffset = 0;
  DecodeUtf8(bytes, message, ok, badOffset);
  if (ok) {
    FUZZ_CHECK(EncodeUtf8(message) == bytes, "UTF-8 round trip");
  } else {
    FUZZ_CHECK(badOffset < bytes.size(), "the bad offset lies in the text");
  }
  const TFixedKey& key = Key();
  if (parts.size() == 3 && ReadsAsDecimal("--r", parts[1]) && ReadsAsDecimal("--s", parts[2])) {
    bool valid = true;
    EcdsaVerify(message, parts[1], parts[2], key.P, key.A, key.N, key.G, key.R, valid);
  }
  if (ok && !message.empty()) {
    // A nonce from the input keeps each run reproducible.
    TBigInt nonce;
    DecimalStringToBig(std::to_string(size * 7919 + 1), nonce);
    std::string r, s;
    EcdsaSign(message, key.P, key.A, key.X, key.N, nonce, key.G, r, s);
    FUZZ_CHECK(!r.empty() && !s.empty(), "signing gives a signature");
    bool valid = false;
    EcdsaVerify(message, r, s, key.P, key.A, key.N, key.G, key.R, valid);
    FUZZ_CHECK(valid, "a fresh signature verifies");
  }
  return 0;
}
