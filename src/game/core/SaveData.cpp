#include "game/core/SaveData.h"

#include <vector>

#include "engine/platform/DataFolder.h"
#include "engine/platform/StoredFile.h"
#include "game/core/SaveManager.h"

namespace game {
namespace {

constexpr const char* kFileName = "/save.ovk";

eng::StoredFile MakeFile() {
  return eng::StoredFile({"save", "a save file", "starting without a save",
                          "progress is kept only until the game closes"},
                         SaveData::kMaxFileBytes);
}

struct Cache {
  bool loaded = false;  // `record` describes the save file of `folder`
  std::string folder;
  std::optional<GameData> record;
  bool onDisk = true;  // false after a failed write: `record` is newer than the file
  eng::StoredFile file = MakeFile();
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

std::optional<GameData> ReadFromDisk(Cache& cache, const std::string& path) {
  auto bytes = cache.file.Read(path);
  if (!bytes) return std::nullopt;
  std::string error;
  auto data = GameData::Decode(*bytes, &error);
  if (!data) cache.file.Reject(error);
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
    cache.file.Report("no data folder is set; progress is kept only until the game closes");
    return false;
  }
  if (!cache.file.Write(data.Encode())) return false;
  cache.onDisk = true;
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
