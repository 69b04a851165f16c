#pragma once
// Whole-file reads and crash-safe writes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace eng {

bool FileExists(const std::string& path);
// The whole file, or nothing if it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path);
std::optional<std::string> ReadFileText(const std::string& path);
// A text asset as it was written: a file stored gzip-compressed (the package ships its level
// maps that way, a tenth of their size) is inflated, so its text, and every line number a
// message gives, is that of the source file. Nothing if it cannot be read or does not inflate.
std::optional<std::string> ReadAssetText(const std::string& path);
// The text of gzip-compressed bytes; nothing if they are damaged or would inflate past
// `maxBytes` (no asset of ours comes near it).
std::optional<std::string> InflateGzip(std::span<const std::uint8_t> bytes,
                                       std::size_t maxBytes = std::size_t(64) << 20);

enum class ReadStatus : std::uint8_t { Ok, CannotRead, TooLarge };
// Reads the whole file into `out` unless it holds more than `maxBytes`: a stored file that big
// is not one the game wrote, and reading it whole could take all the memory there is. The size
// is checked before reading and again while reading (a file can grow, a device has no size).
ReadStatus ReadFileCapped(const std::string& path, std::size_t maxBytes,
                          std::vector<std::uint8_t>& out);

// Writes to a temporary file in the same folder (named after the file and this process, so two
// running copies never share one), flushes it to disk, renames it over `path` and flushes the
// folder, so a crash, a power cut or a full disk leaves either the old file or the new one.
// On failure returns false, leaves `path` untouched and puts the reason in `error` if given.
bool WriteFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes,
                     std::string* error = nullptr);
bool WriteFileAtomic(const std::string& path, const std::string& text,
                     std::string* error = nullptr);

// How many broken copies of one file are kept: path.bad (the newest), path.bad.1, path.bad.2.
constexpr int kKeptBadFiles = 3;
// The name the n-th newest broken copy of `path` is kept under (0: path.bad).
std::string BadFilePath(const std::string& path, int n);
// Keeps a file the game cannot read for a look: the older copies move one number up (the oldest
// is dropped) and `path` becomes path.bad. With `keepOriginal` the file is copied instead of
// moved, for a file that stays in use. Returns the copy's path, or empty with `error` set.
std::string KeepBadFile(const std::string& path, bool keepOriginal, std::string* error = nullptr);

// Test hook: when set, WriteFileAtomic stops just before the rename, as a crash there would.
void SetAtomicWriteFailBeforeRenameForTests(bool fail);
// Test hook: when set, ReadFileCapped fails as a device error would, whatever the file holds.
void SetCappedReadFailForTests(bool fail);

}  // namespace eng
