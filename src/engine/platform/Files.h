#pragma once
// Whole-file reads and crash-safe writes.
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

// Writes to a temporary file in the same folder, flushes it to disk and renames it over `path`,
// so a crash or a full disk leaves either the old file or the new one, never half of one.
// On failure returns false, leaves `path` untouched and puts the reason in `error` if given.
bool WriteFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes,
                     std::string* error = nullptr);
bool WriteFileAtomic(const std::string& path, const std::string& text, std::string* error = nullptr);

// Test hook: when set, WriteFileAtomic stops just before the rename, as a crash there would.
void SetAtomicWriteFailBeforeRenameForTests(bool fail);

}  // namespace eng
