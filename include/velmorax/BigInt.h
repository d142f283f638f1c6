// Signed multi-precision integers: the record, its text forms, exact and modular
// arithmetic, Montgomery powers, primality and modular square roots.
//
// Conventions for every procedure below:
// - Results go into caller-supplied records, replacing what they held. An output record
//   may be one of the inputs only where the contract says so.
// - Unless a contract says otherwise, operands are expected in normal form (see
//   BigIsNormalForm); outputs are in normal form.
// - Nothing here throws except DecimalStringToBig (EConvertError).
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmorax {

// A signed integer: Sign 1 = positive or zero, 0 = negative. Limbs[0] is the digit
// count n, Limbs[1..n] the base-2^31 digits, least significant first. A record whose
// Limbs is empty holds no number (new, or after BigFree) and is only ever written.
struct TBigInt {
  uint8_t Sign = 1;
  std::vector<uint32_t> Limbs;
};

// Result of BigCompareAbs; the values are part of the contract.
enum TMagnitudeOrder : uint8_t { moGreater = 0, moSmaller = 1, moEqual = 2 };

// The conversion error raised for a decimal digit group that is not a number; its
// message is "''<group>'' is not a valid integer value".
class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const std::string& message) : std::runtime_error(message) {}
};

// True when a holds exactly n + 1 words, n >= 1, every digit is below 2^31, the top
// digit is nonzero unless n = 1, and Sign is 0 or 1.
bool BigIsNormalForm(const TBigInt& a);

// ---------------------------------------------------------------------------------------
// Record and text forms
// ---------------------------------------------------------------------------------------

// The 256 eight-digit binary texts, entry v holding the digits of v, most significant first.
using TOctetTable = std::array<std::string, 256>;

// Releases a's digits; a then holds no number. Sign is left as it was.
void BigFree(TBigInt& a);

// b := a (deep copy of the n + 1 words and the Sign). a and b may be the same record (no-op);
// a record holding no number copies as one holding none.
void BigCopy(const TBigInt& a, TBigInt& b);

// |a| := floor(|a| / d), r := |a| mod d; Sign unchanged. d must be at least 1
// (d = 0 leaves a unchanged and sets r := 0).
void BigDivSmallInPlace(TBigInt& a, uint32_t d, uint32_t& r);

// a := the number written in decimal text: leading characters that are neither "-" nor a
// digit are skipped, one "-" gives a negative Sign ("-0" is a zero with Sign 0), leading
// zeros are dropped. Throws EConvertError naming the first group (of up to four characters,
// cut from the right; UTF-8 characters, not bytes, so "12345é" names ''345é'') that is not
// one to four decimal digits, the empty group included;
// a is then left as it was.
void DecimalStringToBig(const std::string& text, TBigInt& a);

// text := the decimal form of a: no leading zeros, "0" for zero, "-" before every record
// with Sign 0 (so a negative zero gives "-0").
void BigToDecimalString(const TBigInt& a, std::string& text);

// a := the non-negative number whose binary digits text holds (most significant first);
// any character other than '1' counts as a 0 digit; the empty text gives zero. Sign := 1.
void BinaryStringToBig(const std::string& text, TBigInt& a);

// text := the binary digits of |a|, most significant first, no leading zeros, "0" for zero.
// Its length is the bit length of a nonzero a.
void BigToBinaryString(const TBigInt& a, std::string& text);

// result := the octet table entries of text's characters, eight digits per character.
// A character above U+00FF has no octet of its own and contributes the octet of '?' (63).
void TextToBinaryString(const std::u16string& text, std::string& result);

// a := text's character codes read as base-256 digits, first character most significant;
// Sign := 1. A character above U+00FF contributes the digit 63 ('?'), as in
// TextToBinaryString.
void TextToBig(const std::u16string& text, TBigInt& a);

// table := the octet table (entry v = the eight binary digits of v).
void BuildOctetTable(TOctetTable& table);

// v := the first eight characters of text read as binary digits (first worth 128); any
// character other than '1', and any missing character of a shorter text, counts as 0.
void BinaryOctetToByte(uint16_t& v, const std::string& text);

// Divides a base-10000 staging value (word 0 = group count g, words 1..g = groups of four
// decimal digits, least significant first) by a small d in place; r := remainder.
// d * 10000 must fit in 32 bits (d = 0 leaves a unchanged and sets r := 0).
void DecimalLimbsDivSmall(TBigInt& a, uint32_t d, uint16_t& r);

// ---------------------------------------------------------------------------------------
// Arithmetic
// ---------------------------------------------------------------------------------------

// Compares |a| with |b|: moGreater, moSmaller or moEqual. Signs play no part.
TMagnitudeOrder BigCompareAbs(const TBigInt& a, const TBigInt& b);

// c := a + b. Any of the three may be the same record. Signs: the common sign; otherwise
// that of the larger magnitude, and of a for equal magnitudes (5 + (-5) = +0, (-5) + 5 = -0).
void BigAdd(const TBigInt& a, const TBigInt& b, TBigInt& c);

// Flips a's Sign (a zero too).
void BigNegate(TBigInt& a);

// c := a - b, with the Sign of a + (-b) (5 - 5 = +0, (-5) - (-5) = -0). b is not changed.
// Any of the three may be the same record (a - a is a zero with a's Sign).
void BigSub(const TBigInt& a, const TBigInt& b, TBigInt& c);

// c := a * b; Sign 1 exactly when the Signs agree, a zero product included (0 * (-3) = -0).
// Any of the three may be the same record (an output that is an operand goes through a copy).
void BigMul(const TBigInt& a, const TBigInt& b, TBigInt& c);

// b := a * a with Sign 1. b may be a (through a copy).
void BigSquare(const TBigInt& a, TBigInt& b);

// |a| := |a| * m; Sign unchanged. Any m works: m = 0 gives a zero (normal form), m of 2^31
// or more gives the exact product too.
void BigMulSmallInPlace(TBigInt& a, uint32_t m);

// q := |a| div d with a's Sign; r := a mod d in 0 .. d - 1 (least non-negative residue, so
// -7 by 4 gives q = -1, r = 1). q may be a. d must be at least 1 (d = 0: q := a, r := 0).
void BigDivSmall(const TBigInt& a, TBigInt& q, uint32_t d, uint32_t& r);

// r := a mod d in 0 .. d - 1 for d >= 1 (d = 0 gives r := 0).
void BigModSmall(const TBigInt& a, uint32_t d, uint32_t& r);

// a.Sign := 1.
void BigAbsInPlace(TBigInt& a);

// |a| := floor(|a| / 2); Sign unchanged (-1 becomes -0).
void BigShiftRight1(TBigInt& a);

// |a| := floor(|a| / 2^31); Sign unchanged.
void BigShiftLimbsRight(TBigInt& a);

// |a| := |a| * 2^31; Sign unchanged. A zero stays a zero (normal form).
void BigShiftLimbsLeft(TBigInt& a);

// |a| := |a| + |b|; Sign of a unchanged. b may be a (doubling). Any digit counts (a may
// have fewer digits than b).
void BigAddInPlace(TBigInt& a, const TBigInt& b);

// |a| := |a| - |b| for |a| >= |b|; Sign of a unchanged. b may be a (giving zero).
// |a| < |b| is outside the contract: a is left in normal form with an unspecified value.
void BigSubInPlace(TBigInt& a, const TBigInt& b);

// ---------------------------------------------------------------------------------------
// Division and modular arithmetic (Euclidean: remainders lie in 0 .. |m| - 1, Sign 1)
// ---------------------------------------------------------------------------------------

// q, r with a = q*b + r and 0 <= r < |b|; q's Sign is 1 exactly when the Signs of a and b
// agree (2 div -5 is a zero with Sign 0). b = 0 (either Sign) gives q := 0 with Sign 1 and
// r := a, Sign included. q and r must differ from each other; either may be a or b.
void BigDivMod(const TBigInt& a, const TBigInt& b, TBigInt& q, TBigInt& r);

// q := the quotient of BigDivMod (b = 0 gives 0 with Sign 1). q may be a or b.
void BigDiv(const TBigInt& a, const TBigInt& b, TBigInt& q);

// r := a mod m in 0 .. |m| - 1, Sign 1. m = 0 gives r := a, Sign included. r may be a or m.
void BigMod(const TBigInt& a, const TBigInt& m, TBigInt& r);

// r := a^2 mod m (m = 0: the exact square, Sign 1). r may be a or m.
void BigSquareMod(const TBigInt& a, const TBigInt& m, TBigInt& r);

// r := (a + b) mod m (m = 0: a + b with BigAdd's Sign). r may be any of a, b, m.
void BigAddMod(const TBigInt& a, const TBigInt& b, const TBigInt& m, TBigInt& r);

// r := (a * b) mod m (m = 0: a * b with BigMul's Sign). r may be any of a, b, m.
void BigMulMod(const TBigInt& a, const TBigInt& b, const TBigInt& m, TBigInt& r);

// |g| := gcd(|a|, |b|); g is positive unless the first step ends it (then a copy of the
// operand that ended it, sign included). g may be a or b.
void BigGcd(const TBigInt& a, const TBigInt& b, TBigInt& g);

// inv := a^-1 mod m in 1 .. m - 1, for m >= 2 and gcd(|a|, m) = 1; a may be negative or
// larger than m. Otherwise (a negative m included) inv is left exactly as passed. inv may be
// a or m.
void BigInverseMod(const TBigInt& a, const TBigInt& m, TBigInt& inv);

// ---------------------------------------------------------------------------------------
// Montgomery powers (R = 2^L, L the bit length of the odd modulus m; k = digit count of m;
// mask = 2^j - 1 for the bit length j of m's top digit, or 0x7FFFFFFF for the extra digit)
// ---------------------------------------------------------------------------------------

// r := a mod R for a >= 0 (a plain copy, Sign included, when a has fewer than k digits;
// otherwise |a| mod R with Sign 1). k = 0 gives 0. r may be a.
void BigTruncate(const TBigInt& a, TBigInt& r, uint32_t k, uint32_t mask);

// r := (a * b) mod R without forming digits above k; Sign 1 exactly when the Signs agree
// (k = 0 gives a zero). r may be a or b.
void BigMulTruncated(const TBigInt& a, const TBigInt& b, TBigInt& r, uint32_t k, uint32_t mask);

// r := t * R^-1 mod m for 0 <= t < m*R, with mPrime = -m^-1 mod R; 0 <= r < m. Any other
// t gives |t| * R^-1 mod m; arguments not derived from one odd m give an unspecified value
// in normal form (k = 0 gives 0). r may be any of the inputs.
void MontgomeryReduce(const TBigInt& t, const TBigInt& m, const TBigInt& mPrime, TBigInt& r,
                      uint32_t k, uint32_t mask);

// r := base^|e| mod |m| in 0 .. |m| - 1 (0 when base is a multiple of m, 0^0 included).
// base may be negative or larger than m; m may be even (same result, without Montgomery
// form); m = 0 gives 0. r may be any of the inputs.
void BigPowMod(const TBigInt& base, const TBigInt& e, const TBigInt& m, TBigInt& r);

// ---------------------------------------------------------------------------------------
// Primality and prime search
// ---------------------------------------------------------------------------------------

// The 1228 odd primes below 10000, ascending (3 .. 9973).
extern const std::array<uint32_t, 1228> SmallPrimes;

// ok := n is odd and no entry of SmallPrimes divides it (so 1 passes, 3 .. 9973 fail).
void BigTrialDivision(const TBigInt& n, bool& ok);

// ok := n passes the strong probable-prime test for count random bases from SmallPrimes
// (count 0 gives true). Re-seeds the program's generator from the clock. An n below 3 or
// even (zero and negative n included) gives false whatever the count. A base drawn equal to n
// passes (n is then that table prime), so a prime is never reported composite.
void BigMillerRabin(const TBigInt& n, uint32_t count, bool& ok);

// ok := BigTrialDivision(n), then BigMillerRabin(n, count) when that passed.
void BigIsProbablePrime(const TBigInt& n, uint32_t count, bool& ok);

// n := the next probable prime strictly above n (count Miller-Rabin bases); an even start
// is made odd first, so start + 1 is skipped. A start below 10006 (negative and -0 included)
// gives 10007; 10006 gives 10009.
void BigNextPrime(TBigInt& n, uint8_t count);

// ---------------------------------------------------------------------------------------
// Quadratic residues and square roots
// ---------------------------------------------------------------------------------------

// j := the Jacobi symbol (a/n) for odd n >= 3: 0 when gcd(a, n) > 1 (n dividing a
// included), else +1 or -1. a may be negative or larger than n. n = 1 gives 1; an even,
// zero or negative n gives 0.
void BigJacobi(const TBigInt& a, const TBigInt& n, int32_t& j);

// r := a square root of a modulo the odd prime p (Tonelli with the smallest non-residue),
// 0 <= r < p, for a quadratic residue a. a may exceed p or be negative. r must be neither a
// nor p. a = 0 mod p gives 0; a non-residue gives the steps' value in 0 .. p - 1, which is no
// root. An even p, a p below 3, or one the non-residue search finds composite gives 0.
void BigSqrtMod(const TBigInt& a, const TBigInt& p, TBigInt& r);

}  // namespace velmorax
