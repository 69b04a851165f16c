#include "engine/platform/Files.h"

#include <SDL.h>
#include <zlib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace eng {
namespace {
bool g_failBeforeRename = false;
bool g_failCappedRead = false;

void SetError(std::string* error, const std::string& what) {
  if (error) *error = what;
}

std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a rename in `folder` survive a power cut. Some file systems cannot sync a folder
// (EINVAL); the rename has happened either way, so that is not a failed write.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string TempSuffix() {
  return ".tmp." + std::to_string(::getpid());
}

// Temporary files of copies that were killed mid-write stay behind; the next writer of the same
// file removes those whose process is gone.
void RemoveStaleTemps(const std::string& path) {
  std::filesystem::path target(path);
  std::string prefix = target.filename().string() + ".tmp.";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(
           target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path(), ec)) {
    std::string name = entry.path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    long pid = 0;
    const char* digits = name.c_str() + prefix.size();
    auto [end, err] = std::from_chars(digits, name.c_str() + name.size(), pid);
    if (err != std::errc() || *end != '\0' || pid <= 0 || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      std::filesystem::remove(entry.path(), ec);
  }
}
}  // namespace

void SetAtomicWriteFailBeforeRenameForTests(bool fail) {
  g_failBeforeRename = fail;
}

void SetCappedReadFailForTests(bool fail) {
  g_failCappedRead = fail;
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

std::optional<std::string> InflateGzip(std::span<const std::uint8_t> bytes, std::size_t maxBytes) {
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) return std::nullopt;  // +16: a gzip header, not zlib's
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  std::string text;
  char chunk[16384];
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    text.append(chunk, sizeof chunk - z.avail_out);
    if (text.size() > maxBytes) status = Z_MEM_ERROR;
    // Input used up before the stream's end: the file was cut short.
    if (status == Z_OK && z.avail_in == 0 && z.avail_out != 0) status = Z_DATA_ERROR;
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END) return std::nullopt;
  return text;
}

std::optional<std::string> ReadAssetText(const std::string& path) {
  auto bytes = ReadFileBytes(path);
  if (!bytes) return std::nullopt;
  // gzip's magic bytes: no text file of ours starts with them.
  if (bytes->size() >= 2 && (*bytes)[0] == 0x1f && (*bytes)[1] == 0x8b) return InflateGzip(*bytes);
  return std::string(bytes->begin(), bytes->end());
}

ReadStatus ReadFileCapped(const std::string& path, std::size_t maxBytes,
                          std::vector<std::uint8_t>& out) {
  out.clear();
  if (g_failCappedRead) return ReadStatus::CannotRead;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ReadStatus::CannotRead;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return ReadStatus::CannotRead;
  }
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return ReadStatus::TooLarge;
  }
  if (S_ISREG(st.st_mode)) out.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t chunk[16384];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      out.clear();
      return ReadStatus::CannotRead;
    }
    if (n == 0) break;
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
      ::close(fd);
      out.clear();
      return ReadStatus::TooLarge;
    }
    out.insert(out.end(), chunk, chunk + n);
  }
  ::close(fd);
  return ReadStatus::Ok;
}

bool WriteFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes,
                     std::string* error) {
  std::string temp = path + TempSuffix();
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
  SyncFolder(FolderOf(path));
  RemoveStaleTemps(path);
  return true;
}

bool WriteFileAtomic(const std::string& path, const std::string& text, std::string* error) {
  return WriteFileAtomic(
      path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

std::string BadFilePath(const std::string& path, int n) {
  return n == 0 ? path + ".bad" : path + ".bad." + std::to_string(n);
}

std::string KeepBadFile(const std::string& path, bool keepOriginal, std::string* error) {
  std::error_code ec;
  std::filesystem::remove(BadFilePath(path, kKeptBadFiles - 1), ec);
  for (int n = kKeptBadFiles - 2; n >= 0; --n)
    std::filesystem::rename(BadFilePath(path, n), BadFilePath(path, n + 1), ec);
  std::string aside = BadFilePath(path, 0);
  if (!keepOriginal) {
    std::filesystem::rename(path, aside, ec);
    if (!ec) {
      SyncFolder(FolderOf(path));
      return aside;
    }
  }
  // A copy streams the file, so even a huge one needs no memory for it.
  std::filesystem::copy_file(path, aside, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    SetError(error, ec.message());
    return {};
  }
  return aside;
}

}  // namespace eng
