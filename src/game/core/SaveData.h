#pragma once
// Reads and writes the save file: the data folder followed by "/save.ovk", holding one GameData.
//
// Some behaviours read the record every frame and one writes it every frame while the player is
// dead, so the record is kept in memory: reads after the first are served from that copy, every
// write refreshes it, and a write of the same content as the last one does not touch the disk.
// All of it runs on the main thread.
#include <cstddef>
#include <optional>
#include <string>

#include "game/core/GameData.h"

namespace game {

class SaveManager;

class SaveData {
 public:
  // A save record is a few hundred bytes; a file past this is not a save (and is not read whole).
  static constexpr std::size_t kMaxFileBytes = 64 * 1024;

  // The save file of the current data folder.
  static std::string SavePath();

  // Replaces the whole file with `data`, atomically: a crash or a full disk leaves the previous
  // save. Returns false if the file could not be written (the reason goes to the log once); the
  // record is still served to readers for the rest of the run and written again by the next save.
  static bool SaveGame(const GameData& data);
  // Writes all eight fields of the holder's working copy.
  static bool SaveGame(const SaveManager& save);

  // The record in the save file, or nothing when there is no file. A file that is not a save is
  // moved aside to save.ovk.bad (the older broken ones move to .bad.1 and .bad.2, so nothing
  // overwrites them) and reads as no file.
  static std::optional<GameData> LoadGame();

  // Writes the record again if the last write did not reach the disk; true when the file holds
  // the last record saved (the app calls it before it may be stopped). Reads nothing.
  static bool Flush();

  // Forgets the in-memory copy, so the next read goes to the disk.
  static void ResetForTests();
};

}  // namespace game
