// Debug-build checks of the integer invariants; they compile to nothing in Release.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "velmorax/BigInt.h"

#ifdef VELMORAX_DEBUG_CHECKS
// In checked builds, when BigIsNormalForm rejects the record, this prints the file, the line and
// the argument's source text to stderr, then aborts. The do/while(false) makes the macro a single
// statement that takes a trailing semicolon and fits an unbraced if/else.
#define VELMORAX_CHECK_NORMAL(record)                                                  \
  do {                                                                                 \
    if (!::velmorax::BigIsNormalForm(record)) {                                        \
      std::fprintf(stderr, "%s:%d: integer record not in normal form: %s\n", __FILE__, \
                   __LINE__, #record);                                                 \
      std::abort();                                                                    \
    }                                                                                  \
  } while (false)
#else
// The argument is never evaluated here, so any side effect written inside it happens only in
// checked builds.
#define VELMORAX_CHECK_NORMAL(record) \
  do {                                \
  } while (false)
#endif
