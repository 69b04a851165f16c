/*
 * Keeps the best time and score of each level on disk and follows the attempt that may beat them.
 * SceneStarted opens, resumes or ends the attempt, Tick counts its frames, Died drops it, and
 * Cleared turns it into a run, submits it and leaves the outcome in the session. The attempt and
 * the last clear live in Session(), while the record table sits in one static cache that is filled
 * on first use and written out whole when a record improves.
 */
#include "game/core/Records.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Log.h"
#include "engine/platform/NumberText.h"
#include "engine/platform/StoredFile.h"
#include "game/core/Assist.h"
#include "game/core/CheckpointSlots.h"
#include "game/core/Ghosts.h"
#include "game/core/RunState.h"

namespace game {
namespace {

constexpr const char* kFileName = "/records.txt";
using RecordsFile::kMaxScore;
using RecordsFile::LevelText;

eng::StoredFile MakeFile() {
  return eng::StoredFile({"records", "a records file", "starting with no records",
                          "records are kept only until the game closes"},
                         Records::kMaxFileBytes);
}

struct Cache {
  bool loaded = false;  // `table` describes the records file of `folder`
  std::string folder;
  RecordTable table;
  eng::StoredFile file = MakeFile();
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

// No bytes and bytes that do not decode both give an empty table; only the second also rejects the
// file, with the decoder's message.
RecordTable ReadFromDisk(Cache& cache, const std::string& path) {
  auto bytes = cache.file.Read(path);
  if (!bytes) return {};
  std::string error;
  auto table = RecordsFile::Decode(*bytes, &error);
  if (!table) {
    cache.file.Reject(error);
    return {};
  }
  return *table;
}

// Reads the disk once per data folder. A changed folder replaces the whole cache, so the records
// of one folder are not written into another. `loaded` is set before the read, so a failed read is
// not tried again on each call.
Cache& Loaded() {
  Cache& cache = TheCache();
  const std::string& folder = eng::PersistentDataPath();
  if (cache.loaded && cache.folder == folder) return cache;
  cache = Cache{};
  cache.loaded = true;
  cache.folder = folder;
  if (!folder.empty()) cache.table = ReadFromDisk(cache, folder + kFileName);
  return cache;
}

// Clears only `running`; the other fields keep their old values until the next attempt overwrites
// them. It may be called with no attempt running.
void End(LevelAttempt& attempt) {
  Ghosts::AttemptEnded();
  attempt.running = false;
}

}  // namespace

std::string Records::RecordsPath() {
  return eng::PersistentDataPath() + kFileName;
}

std::optional<LevelRecord> Records::Best(const LevelId& level) {
  const RecordTable& table = Loaded().table;
  auto it = table.find(level);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

// The reference points into the cache, so a later Submit or a change of data folder shows through
// it.
const RecordTable& Records::All() {
  return Loaded().table;
}

// Time and score are judged separately, so the stored best may combine two runs: against a best of
// 3600 frames and 500 points, a run of 3500 and 400 stores 3500 and 500, with only newTime set. A
// tie is not a new record and writes nothing.
LastClear Records::Submit(const LevelId& level, LevelRecord run) {
  LastClear result;
  result.level = level;
  result.run = run;
  // Such a run comes back with `counted` false and its score unclamped, and the table is left
  // alone.
  if (run.frames == 0 || run.frames > kMaxFrames) return result;
  run.score = std::clamp(run.score, 0LL, kMaxScore);
  result.run = run;
  result.counted = true;
  Cache& cache = Loaded();
  auto it = cache.table.find(level);
  LevelRecord best = run;
  if (it != cache.table.end()) {
    result.before = it->second;
    best = it->second;
    result.newTime = run.frames < best.frames;
    result.newScore = run.score > best.score;
    if (result.newTime) best.frames = run.frames;
    if (result.newScore) best.score = run.score;
  } else {
    result.newTime = result.newScore = true;
  }
  if (!result.newTime && !result.newScore) return result;
  // Stored in memory before the folder check, so the record still holds for this session when
  // there is nowhere to write it.
  cache.table[level] = best;
  if (cache.folder.empty()) {
    cache.file.Report("no data folder is set; records are kept only until the game closes");
    return result;
  }
  cache.file.Write(RecordsFile::Encode(cache.table));
  return result;
}

void Records::SceneStarted(std::string_view sceneName, int checkPoint) {
  LevelAttempt& attempt = Session().attempt;
  auto level = LevelProgress::FromSceneName(sceneName);
  if (!level) {
    // The bonus stage is part of the way; any other scene (menus, the intro) is not play.
    if (sceneName != "BonusStage") End(attempt);
    // For other scenes End has just cleared `running`, so only the bonus stage gets marked.
    if (attempt.running) attempt.inBonus = true;
    return;
  }
  if (CheckpointSlotOf(checkPoint) == 0) {
    // The score at this moment is the baseline that Cleared subtracts.
    attempt = LevelAttempt{true, *level, 0, Run().score, false, Assist::Stored().Assisting()};
    Ghosts::AttemptStarted(*level);
    return;
  }
  // Back from the bonus stage at its checkpoint: the same attempt goes on.
  if (attempt.running && attempt.inBonus && attempt.level == *level) {
    attempt.inBonus = false;
    return;
  }
  // Starting at a later checkpoint in any other way would skip part of the level, so no time is
  // kept for it.
  End(attempt);
}

void Records::Tick(bool gameRunning) {
  LevelAttempt& attempt = Session().attempt;
  if (!attempt.running || !gameRunning) return;
  // Stops one past kMaxFrames, a value Submit refuses, so an overlong attempt goes uncounted
  // instead of being recorded at the limit.
  if (attempt.frames < kMaxFrames + 1) ++attempt.frames;
  // Asked every frame of play, so help turned on at any point of the attempt is caught.
  if (!attempt.assisted && Assist::Stored().Assisting()) attempt.assisted = true;
}

void Records::Died() {
  End(Session().attempt);
}

void Records::Cleared(std::string_view sceneName, long long endScore) {
  LevelAttempt& attempt = Session().attempt;
  auto level = LevelProgress::FromSceneName(sceneName);
  LastClear result;
  if (level) result.level = *level;
  const bool assisted = attempt.assisted || Assist::Stored().Assisting();
  if (level && attempt.running && attempt.level == *level) {
    // Only points earned in this attempt count: starting at 1200 and ending at 1950 gives 750.
    LevelRecord run{attempt.frames, endScore - attempt.startScore};
    // A helped clear keeps its time for the tally but is not set against the best.
    if (assisted)
      result.run = run;
    else
      result = Submit(*level, run);
  }
  // Set after Submit, whose returned result replaces the whole struct.
  result.assisted = assisted;
  // The ghost is of the clear that set the best time, and of no other.
  if (result.counted && result.newTime) Ghosts::BestTimeKept(result.level, result.run.frames);
  // Comes after BestTimeKept, so the ghosts learn of the best time before they are told the
  // attempt is over.
  End(attempt);
  Assist::ForgetDeaths();
  Session().lastClear = result;
}

std::string Records::TimeText(std::uint32_t frames) {
  // Hundredths, rounded to the nearest: 60 frames a second.
  std::uint64_t hundredths = (std::uint64_t(frames) * 100 + 30) / 60;
  // Adding 30, half the divisor, rounds to nearest: 100 frames give 10030 / 60 = 167, shown as
  // "1.67". The zero padding below matters for 3 frames, which give 5 and must read "0.05", not
  // "0.5".
  std::string cents = eng::IntToText(static_cast<long long>(hundredths % 100));
  if (cents.size() < 2) cents = "0" + cents;
  return eng::IntToText(static_cast<long long>(hundredths / 100)) + "." + cents;
}

void Records::Trace(const eng::World& world, nlohmann::json& line) {
  auto record = [](const LevelRecord& r) -> nlohmann::json {
    return {{"frames", r.frames}, {"score", r.score}};
  };
  const LevelAttempt& attempt = Session().attempt;
  const LastClear& clear = Session().lastClear;
  nlohmann::json out;
  out["attempt"] = attempt.running ? nlohmann::json{{"level", LevelText(attempt.level)},
                                                    {"frames", attempt.frames},
                                                    {"inBonus", attempt.inBonus}}
                                   : nlohmann::json(nullptr);
  out["best"] = nullptr;
  if (auto level = LevelProgress::FromSceneName(world.sceneName()))
    if (auto best = Best(*level)) out["best"] = record(*best);
  if (clear.level.stageNo > 0) {
    nlohmann::json last = {{"level", LevelText(clear.level)}, {"counted", clear.counted},
                           {"run", record(clear.run)},        {"newTime", clear.newTime},
                           {"newScore", clear.newScore},      {"assisted", clear.assisted},
                           {"skipped", clear.skipped}};
    last["before"] = clear.before ? record(*clear.before) : nlohmann::json(nullptr);
    out["lastClear"] = last;
  } else {
    out["lastClear"] = nullptr;
  }
  line["records"] = out;
}

// The next access reads the disk again; the attempt and last clear in Session() are untouched.
void Records::ResetForTests() {
  TheCache() = Cache{};
}

}  // namespace game
