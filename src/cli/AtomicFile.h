// Output files appear whole or not at all: a refused input, a full disk or an interrupted
// run never leaves a half-written parameter set behind.
#pragma once

#include <cstdint>
#include <string>

namespace velmorax {

// Who may read a written file.
enum TFileAccess : uint8_t {
  faOwnerOnly,  // the file holds a private key
  faUmask,      // the usual permissions of a new file
};

// Writes content to a temporary file in path's directory, flushes it to disk and renames it
// over path. Throws EBadInput("<option> <path>: ...") when any step fails; the temporary
// file is then removed and path is left as it was.
void WriteFileAtomically(const std::string& option, const std::string& path,
                         const std::string& content, TFileAccess access);

}  // namespace velmorax
