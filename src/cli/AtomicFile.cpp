#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "CliError.h"

namespace velmorax {

namespace {

// The permissions open(2) would give a new file, which mkstemp does not apply.
mode_t DefaultFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, const std::string& content) {
  size_t written = 0;
  while (written < content.size()) {
    const ssize_t done = write(fd, content.data() + written, content.size() - written);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<size_t>(done);
  }
  return true;
}

}  // namespace

void WriteFileAtomically(const std::string& option, const std::string& path,
                         const std::string& content, TFileAccess access) {
  const std::string where = option + " " + path;
  if (path.empty()) throw EBadInput(option + ": the file name is empty");
  const std::filesystem::path target(path);
  if (!target.has_filename()) throw EBadInput(where + ": names a directory, not a file");
  // The temporary file must live in the target's directory: rename is only atomic within
  // one file system.
  const std::filesystem::path directory =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  // Appended piece by piece: GCC 12 at -O3 misreads "." + name + "..." as an overlapping copy.
  std::string temporaryName = ".";
  temporaryName += target.filename().string();
  temporaryName += ".tmp-XXXXXX";
  const std::string pattern = (directory / temporaryName).string();
  std::vector<char> temporary(pattern.begin(), pattern.end());
  temporary.push_back('\0');

  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    throw EBadInput(where + ": cannot create a file in " + directory.string() + ": " +
                    std::strerror(errno));
  }
  bool ok = WriteAll(fd, content);
  int error = ok ? 0 : errno;
  if (ok && access == faUmask && fchmod(fd, DefaultFileMode()) != 0) {
    ok = false;
    error = errno;
  }
  if (ok && fsync(fd) != 0) {
    ok = false;
    error = errno;
  }
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && std::rename(temporary.data(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temporary.data());
    throw EBadInput(where + ": cannot write: " + std::strerror(error));
  }
}

}  // namespace velmorax
