// Output files appear whole or not at all: a refused input, a full disk or an interrupted
// run never leaves a half-written parameter set behind.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace velmorax {

// Who may read a written file.
enum TFileAccess : uint8_t {
  faOwnerOnly,  // the file holds a private key
  faUmask,      // the usual permissions of a new file
};

// The name that sends a command's output to standard output.
inline bool IsStandardOutput(const std::string& path) {
  return path == "-";
}

// Throws EBadInput("<option> <path>: ...") unless path is "-", names a regular file or
// names nothing yet in an existing folder. A device, FIFO, socket, folder or symbolic link
// is refused: replacing it by renaming would destroy it (a device node, a link's meaning)
// instead of writing through it.
void RequireOutputTarget(const std::string& option, const std::string& path);

// Throws EBadInput("<option> <path>: is the <inputOption> file ...") when outputPath names
// the same file as inputPath (same device and inode, whatever the names), so that writing
// the output cannot replace an input such as the private key. "-" and names that do not
// exist never match.
void RequireDistinctFiles(const std::string& option, const std::string& outputPath,
                          const std::string& inputOption, const std::string& inputPath);

// Writes content to a temporary file in path's directory, flushes it to disk and renames it
// over path, after RequireOutputTarget(option, path) holds once more. Throws
// EBadInput("<option> <path>: ...") when any step fails; the temporary file is then removed
// and path is left as it was.
void WriteFileAtomically(const std::string& option, const std::string& path,
                         const std::string& content, TFileAccess access);

// content to out when path is "-", else WriteFileAtomically(option, path, content, access).
void WriteResult(const std::string& option, const std::string& path, const std::string& content,
                 TFileAccess access, std::ostream& out);

}  // namespace velmorax
