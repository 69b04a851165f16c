#include "game/core/SaveData.h"

#include <cstdio>
#include <vector>

#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "game/core/SaveManager.h"

namespace game {
namespace {

constexpr const char* kFileName = "/save.ovk";

struct Cache {
  bool loaded = false;  // `record` describes the save file of `folder`
  std::string folder;
  std::optional<GameData> record;
  bool onDisk = true;     // false after a failed write: `record` is newer than the file
  bool keepFile = false;  // the file is not a save and could not be moved aside: never overwrite it
  std::string lastError;  // the last problem logged, so a per-frame writer logs it once
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

void Report(Cache& cache, const std::string& message) {
  if (message == cache.lastError) return;
  cache.lastError = message;
  std::fprintf(stderr, "save: %s\n", message.c_str());
}

// Moves a file that is not a save out of the way (beside the last few broken ones), so the
// player's file is kept for a look and the game can start afresh.
void KeepAside(Cache& cache, const std::string& path, const std::string& reason) {
  std::string error;
  std::string aside = eng::KeepBadFile(path, false, &error);
  if (aside.empty()) {
    cache.keepFile = true;
    Report(cache, path + " is not a save file (" + reason + ") and cannot be kept aside (" + error +
                      "); it will not be overwritten in this run");
    return;
  }
  Report(cache, path + " is not a save file (" + reason + "); kept it as " + aside +
                    " and starting without a save");
}

std::optional<GameData> ReadFromDisk(Cache& cache, const std::string& path) {
  if (!eng::FileExists(path)) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  switch (eng::ReadFileCapped(path, SaveData::kMaxFileBytes, bytes)) {
    case eng::ReadStatus::Ok:
      break;
    case eng::ReadStatus::CannotRead:
      Report(cache, "cannot read " + path);
      return std::nullopt;
    case eng::ReadStatus::TooLarge:
      KeepAside(cache, path,
                "it is larger than " + std::to_string(SaveData::kMaxFileBytes) + " bytes");
      return std::nullopt;
  }
  std::string error;
  auto data = GameData::Decode(bytes, &error);
  if (!data) KeepAside(cache, path, error);
  return data;
}

// Makes the cache describe the current data folder's file, reading it if it does not yet.
Cache& Loaded() {
  Cache& cache = TheCache();
  const std::string& folder = eng::PersistentDataPath();
  if (cache.loaded && cache.folder == folder) return cache;
  cache = Cache{};
  cache.loaded = true;
  cache.folder = folder;
  // Without a data folder the path would be "/save.ovk" at the file system root.
  if (!folder.empty()) cache.record = ReadFromDisk(cache, folder + kFileName);
  return cache;
}

}  // namespace

std::string SaveData::SavePath() {
  return eng::PersistentDataPath() + kFileName;
}

bool SaveData::SaveGame(const GameData& data) {
  Cache& cache = Loaded();
  if (cache.onDisk && cache.record == data) return true;
  cache.record = data;
  cache.onDisk = false;
  if (cache.folder.empty()) {
    Report(cache, "no data folder is set; progress is kept only until the game closes");
    return false;
  }
  if (cache.keepFile) return false;
  std::string error;
  if (!eng::WriteFileAtomic(SavePath(), data.Encode(), &error)) {
    Report(cache, error + "; progress is kept only until the game closes");
    return false;
  }
  cache.onDisk = true;
  cache.lastError.clear();
  return true;
}

bool SaveData::SaveGame(const SaveManager& save) {
  return SaveGame(save.Record());
}

std::optional<GameData> SaveData::LoadGame() {
  return Loaded().record;
}

bool SaveData::Flush() {
  Cache& cache = TheCache();
  if (!cache.loaded || cache.onDisk || !cache.record) return true;
  if (cache.folder != eng::PersistentDataPath()) return false;  // another folder's record
  GameData record = *cache.record;
  return SaveGame(record);
}

void SaveData::ResetForTests() {
  TheCache() = Cache{};
}

}  // namespace game
