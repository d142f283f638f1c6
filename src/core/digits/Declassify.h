// The point where a value computed from secrets becomes public. The timing-check build
// (VELMORAX_CTIME_CHECK, run under Valgrind's memcheck with the private key and the nonce
// marked undefined) marks such bytes defined, so that memcheck reports only branches and
// addresses that depend on secrets; every other build compiles this to nothing.
#pragma once

#include <cstddef>

#ifdef VELMORAX_CTIME_CHECK
#include <valgrind/memcheck.h>
#endif

namespace velmorax {

// Declares size bytes at data public (r, s, a public key, a yes/no the caller may learn).
inline void Declassify([[maybe_unused]] const void* data, [[maybe_unused]] size_t size) {
#ifdef VELMORAX_CTIME_CHECK
  VALGRIND_MAKE_MEM_DEFINED(data, size);
#endif
}

// Declassify for one trivially copyable value, returned for use in a branch.
template <typename T>
inline T Declassified(T value) {
  Declassify(&value, sizeof value);
  return value;
}

}  // namespace velmorax
