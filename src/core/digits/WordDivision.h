// Remainders and quotients of 64-bit word spans by Knuth's algorithm D on a normalised divisor. A
// reciprocal of the divisor's top words, formed once per call (Möller and Granlund,
// "Improved division by invariant integers"), turns each quotient word estimate into a
// few multiplications, in place of a hardware division per word.
#pragma once

#include <cstdint>

#include "Words.h"

namespace velmorax::words {

// floor((2^128 - 1) / d) - 2^64 for a normalised d (top bit set; for any other d the
// result is meaningless, and d = 0 divides by zero).
Word Reciprocal2By1(Word d);

// floor((2^192 - 1) / (d1 * 2^64 + d0)) - 2^64 for a normalised d1 (top bit set; for any
// other d1 the result is meaningless).
Word Reciprocal3By2(Word d1, Word d0);

// The quotient of (u1, u0) by the normalised d, for u1 < d, with v = Reciprocal2By1(d);
// rest := the remainder (rest may be a variable passed as u1 or u0). Outside these
// preconditions both results are meaningless.
Word Divide2By1(Word u1, Word u0, Word d, Word v, Word& rest);

// The quotient of (u2, u1, u0) by (d1, d0), d1 normalised, for (u2, u1) < (d1, d0), with
// v = Reciprocal3By2(d1, d0); (rest1, rest0) := the remainder (they may be variables passed
// as inputs). Outside these preconditions the results are meaningless.
Word Divide3By2(Word u2, Word u1, Word u0, Word d1, Word d0, Word v, Word& rest1, Word& rest0);

// x[0 .. nx-1] mod m for a nonzero m below 2^128 (m = 0 divides by zero), by one 2-by-1 or
// 3-by-2 division per word of x: no working space and no multiply-subtract. nx may be 0
// (the value zero).
DoubleWord RemainderByDoubleWord(const Word* x, uint32_t nx, DoubleWord m);

// x[0 .. nm-1] := x[0 .. nx-1] mod m[0 .. nm-1], for nx, nm >= 1 and m[nm-1] nonzero (a
// zero top word divides by zero). x is the working space: it needs room for
// max(nx + 1, nm) words, and its words from nm on are left undefined. m must not overlap x.
void ReduceWordsInPlace(Word* x, uint32_t nx, const Word* m, uint32_t nm);

// ReduceWordsInPlace (same x, nx, m, nm contract), and q[0 .. nx-1] := x div m: q takes nx
// words, those above the quotient zero. q must not overlap x or m.
void DivideWordsInPlace(Word* x, uint32_t nx, const Word* m, uint32_t nm, Word* q);

}  // namespace velmorax::words
