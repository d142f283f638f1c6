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
#include "DecimalInput.h"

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

// What a file type is called in a refusal.
const char* KindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string Where(const std::string& option, const std::string& path) {
  std::string shown;
  ShowForMessage(path, shown);
  return option + " " + shown;
}

}  // namespace

void RequireOutputTarget(const std::string& option, const std::string& path) {
  if (path.empty()) throw EBadInput(option + ": the file name is empty");
  if (IsStandardOutput(path)) return;
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) {
    // A free name is what a new file needs; its folder is checked when the file is made.
    if (errno == ENOENT) return;
    throw EBadInput(Where(option, path) + ": cannot use: " + std::strerror(errno));
  }
  if (!S_ISREG(info.st_mode)) {
    throw EBadInput(Where(option, path) + ": is " + KindOfFile(info.st_mode) +
                    "; the output goes to a regular file or a new name, or to standard "
                    "output with '-'");
  }
}

void RequireDistinctFiles(const std::string& option, const std::string& outputPath,
                          const std::string& inputOption, const std::string& inputPath) {
  if (IsStandardOutput(outputPath) || inputPath == "-") return;
  struct stat output {
  }, input{};
  if (stat(outputPath.c_str(), &output) != 0 || stat(inputPath.c_str(), &input) != 0) return;
  if (output.st_dev == input.st_dev && output.st_ino == input.st_ino) {
    throw EBadInput(Where(option, outputPath) + ": is the " + inputOption +
                    " file; writing there would replace it");
  }
}

void WriteResult(const std::string& option, const std::string& path, const std::string& content,
                 TFileAccess access, std::ostream& out) {
  if (IsStandardOutput(path)) {
    out << content;
  } else {
    WriteFileAtomically(option, path, content, access);
  }
}

void WriteFileAtomically(const std::string& option, const std::string& path,
                         const std::string& content, TFileAccess access) {
  RequireOutputTarget(option, path);
  const std::string where = Where(option, path);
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
    std::string folder;
    ShowForMessage(directory.string(), folder);
    throw EBadInput(where + ": cannot create a file in " + folder + ": " + std::strerror(errno));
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
  // The target was checked before the work began; something may have been put there since.
  if (ok) {
    try {
      RequireOutputTarget(option, path);
    } catch (...) {
      unlink(temporary.data());
      throw;
    }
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
