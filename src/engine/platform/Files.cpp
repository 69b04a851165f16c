#include "engine/platform/Files.h"

#include <SDL.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace eng {
namespace {
bool g_failBeforeRename = false;

void SetError(std::string* error, const std::string& what) {
  if (error) *error = what;
}
}  // namespace

void SetAtomicWriteFailBeforeRenameForTests(bool fail) {
  g_failBeforeRename = fail;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path) {
#ifndef __ANDROID__
  // A folder opens as a file on some systems; only plain files are read. (Paths inside the
  // Android package have no stat, so the check is for disks only.)
  if (!FileExists(path)) return std::nullopt;
#endif
  // Through SDL_RWops, so a relative path reads from the Android package as well as from disk.
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  Sint64 size = SDL_RWsize(file);
  if (size > 0) bytes.reserve(static_cast<std::size_t>(size));
  std::uint8_t chunk[16384];
  for (;;) {
    std::size_t n = SDL_RWread(file, chunk, 1, sizeof chunk);
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  // SDL_RWread gives 0 for both the end and an error; a short file against its size is the error.
  bool complete = size < 0 || static_cast<Sint64>(bytes.size()) == size;
  SDL_RWclose(file);
  if (!complete) return std::nullopt;
  return bytes;
}

std::optional<std::string> ReadFileText(const std::string& path) {
  auto bytes = ReadFileBytes(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool WriteFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes,
                     std::string* error) {
  std::string temp = path + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetError(error, "cannot create " + temp + ": " + std::strerror(errno));
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(error, "cannot write " + temp + ": " + std::strerror(errno));
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    SetError(error, "cannot flush " + temp + ": " + std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
  }
  if (g_failBeforeRename) {
    SetError(error, "interrupted before rename (test hook)");
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    SetError(error, "cannot replace " + path + ": " + std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool WriteFileAtomic(const std::string& path, const std::string& text, std::string* error) {
  return WriteFileAtomic(
      path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

}  // namespace eng
