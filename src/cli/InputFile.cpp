/*
 * Reads a named file or standard input whole into a string, capped at maxBytes, and turns every
 * failure into an EBadInput that names the option and the path as shown. ReadInputFile checks and
 * opens the path, and ReadAll loops over read until end of file.
 */
#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "CliError.h"
#include "DecimalInput.h"

namespace velmorax {

namespace {

// The size is checked before each append, so content never exceeds maxBytes. With a limit of
// 100000, the second full 65536-byte read would reach 131072 and throws. A read interrupted by a
// signal is retried.
void ReadAll(int fd, const std::string& where, size_t maxBytes, std::string& content) {
  content.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) return;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw EBadInput(where + ": cannot read: " + std::strerror(errno));
    }
    if (content.size() + static_cast<size_t>(got) > maxBytes) {
      throw EBadInput(where + ": is larger than the limit of " + std::to_string(maxBytes) +
                      " bytes");
    }
    content.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

void ReadInputFile(const std::string& option, const std::string& path, size_t maxBytes,
                   std::string& content) {
  std::string shown;
  ShowForMessage(path, shown);
  const std::string where = option + " " + shown;
  if (path.empty()) throw EBadInput(option + ": the file name is empty");
  if (path == "-") {
    ReadAll(STDIN_FILENO, where, maxBytes, content);
    return;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EBadInput(where + ": cannot open: " + std::strerror(errno));
  struct stat info {};
  // A directory can be opened read-only, so fstat catches it. If fstat itself fails, the read
  // reports the error instead.
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    throw EBadInput(where + ": is a directory, not a file");
  }
  // The descriptor is closed on both the throwing and the normal path.
  try {
    ReadAll(fd, where, maxBytes, content);
  } catch (...) {
    close(fd);
    throw;
  }
  close(fd);
}

}  // namespace velmorax
