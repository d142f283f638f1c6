#include "OpenSslHandles.h"

namespace velmorax {

std::string TakeOpenSslError() {
  // The decoders try several structures and leave a generic "unsupported" last; the error
  // of the curve or ASN.1 code underneath says what is actually wrong.
  unsigned long specific = 0;
  unsigned long last = 0;
  for (unsigned long code = ERR_get_error(); code != 0; code = ERR_get_error()) {
    last = code;
    const int library = ERR_GET_LIB(code);
    if (specific == 0 && (library == ERR_LIB_EC || library == ERR_LIB_ASN1)) specific = code;
  }
  const unsigned long code = specific != 0 ? specific : last;
  if (code == 0) return "unknown reason";
  const char* reason = ERR_reason_error_string(code);
  return reason != nullptr ? reason : "error code " + std::to_string(code);
}

}  // namespace velmorax
