#include "game/core/Ghosts.h"

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Log.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/StoredFile.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/Records.h"
#include "game/core/RecordsFile.h"

namespace game {
namespace {

constexpr const char* kPrefKey = "ghost";

eng::StoredFile MakeFile() {
  return eng::StoredFile({"ghost", "a ghost file", "this level has no ghost",
                          "the ghost is kept only until the game closes"},
                         GhostTrack::kMaxFileBytes);
}

struct Level {
  bool read = false;
  std::optional<GhostTrack::Track> track;
  eng::StoredFile file = MakeFile();
};

struct Store {
  std::string folder;  // the data folder `levels` were read from
  std::map<LevelId, Level, LevelOrder> levels;
  // The attempt under way: its level, what is recorded and what is shown.
  std::optional<LevelId> attempt;
  GhostTrack::Recorder recorder;
  const GhostTrack::Track* shown = nullptr;
  GhostTrack::Cursor cursor;
  GhostShown drawn;
  std::string staleReported;  // the last ghost path logged as not matching its record
};

Store& TheStore() {
  // Made on the first attempt, outside any frame's work: the recorder reserves its size here.
  static auto store = std::make_unique<Store>();
  return *store;
}

Store& Current() {
  Store& store = TheStore();
  if (store.folder != eng::PersistentDataPath()) {
    store.folder = eng::PersistentDataPath();
    store.levels.clear();
    store.shown = nullptr;
    store.cursor = GhostTrack::Cursor();
  }
  return store;
}

Level& Read(Store& store, const LevelId& id) {
  Level& level = store.levels[id];
  if (level.read) return level;
  level.read = true;
  if (store.folder.empty()) return level;
  auto bytes = level.file.Read(Ghosts::GhostPath(id));
  if (!bytes) return level;
  std::string error;
  auto track = GhostTrack::Decode(*bytes, &error);
  if (track && track->level != RecordsFile::LevelText(id))
    error = "it is the ghost of " + track->level + ", not of " + RecordsFile::LevelText(id);
  if (!track || !error.empty()) {
    level.file.Reject(error);
    return level;
  }
  level.track = std::move(*track);
  return level;
}

}  // namespace

bool Ghosts::Enabled() {
  return eng::Prefs().GetInt(kPrefKey, 1) != 0;
}

void Ghosts::SetEnabled(bool on) {
  eng::Prefs().SetInt(kPrefKey, on ? 1 : 0);
  eng::Prefs().Save();
}

std::string Ghosts::GhostPath(const LevelId& level) {
  return eng::PersistentDataPath() + "/ghosts/" + RecordsFile::LevelText(level) + ".ghost";
}

void Ghosts::AttemptStarted(const LevelId& id) {
  Store& store = Current();
  store.attempt = id;
  store.recorder.Clear();
  store.shown = nullptr;
  Level& level = Read(store, id);
  auto best = Records::Best(id);
  if (level.track && best && level.track->frames == best->frames) {
    store.shown = &*level.track;
  } else if (level.track && store.staleReported != level.file.path()) {
    // Left from a best the records no longer hold (a records file lost or set aside): it is not
    // the clear the player is racing, so it is not shown, and the next best replaces it.
    store.staleReported = level.file.path();
    eng::LogInfo("ghost: " + level.file.path() + " is of a clear of " +
                 std::to_string(level.track->frames) + " frames but the best time of " +
                 RecordsFile::LevelText(id) + " is " +
                 (best ? std::to_string(best->frames) + " frames" : std::string("not kept")) +
                 "; it is not shown");
  }
  store.cursor = GhostTrack::Cursor(store.shown);
}

void Ghosts::BestTimeKept(const LevelId& id, std::uint32_t frames) {
  Store& store = Current();
  if (!store.attempt || !(*store.attempt == id)) return;
  GhostTrack::Recorder& rec = store.recorder;
  Level& level = Read(store, id);
  auto bytes = rec.overflow() ? std::nullopt : rec.File(RecordsFile::LevelText(id));
  if (!bytes) {
    level.file.Report("the clear of " + RecordsFile::LevelText(id) +
                      " is too long to keep as a ghost (more than " +
                      std::to_string(GhostTrack::kMaxFileBytes) + " bytes)");
    return;
  }
  if (rec.frames() != frames) {
    level.file.Report("the recording of " + RecordsFile::LevelText(id) + " holds " +
                      std::to_string(rec.frames()) + " frames, not the clear's " +
                      std::to_string(frames) + "; no ghost kept");
    return;
  }
  auto track = GhostTrack::Decode(*bytes);
  if (!track) return;  // the recorder writes only what reads back
  // The shown track is replaced under the cursor: point both at the new one.
  store.shown = nullptr;
  store.cursor = GhostTrack::Cursor();
  level.track = std::move(*track);
  if (store.folder.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(store.folder + "/ghosts", ec);
  level.file.Write(*bytes);
}

void Ghosts::AttemptEnded() {
  Store& store = TheStore();
  store.attempt.reset();
  store.shown = nullptr;
  store.cursor = GhostTrack::Cursor();
}

void Ghosts::Record(const eng::GameObject* hero, bool inBonus, std::uint32_t attemptFrames) {
  Store& store = TheStore();
  if (!store.attempt || !hero) return;
  GhostTrack::Recorder& rec = store.recorder;
  if (rec.frames() >= attemptFrames) return;
  GhostFrame f;
  eng::Vec2 p = hero->position();
  f.x = GhostTrack::Quantise(p.x);
  f.y = GhostTrack::Quantise(p.y);
  f.scene = inBonus ? 1 : 0;
  bool flip = false;
  if (auto* renderer = hero->Get<eng::SpriteRenderer>()) flip = renderer->flipX;
  f.mirrored = (hero->lossyScale().x < 0) != flip;
  if (auto* animator = hero->Get<eng::Animator>())
    if (const eng::AnimatorState* state = animator->state()) {
      f.state = static_cast<std::uint16_t>(state->CurrentStateIndex());
      f.frame = static_cast<std::uint16_t>(state->CurrentFrame());
    }
  // One a counted frame; should a frame have gone unrecorded, the look is held over it so that
  // the track stays as long as the attempt's time.
  while (rec.frames() < attemptFrames && !rec.overflow())
    rec.Add(f);
}

std::optional<GhostFrame> Ghosts::FrameAt(std::uint32_t index) {
  Store& store = TheStore();
  if (!store.shown) return std::nullopt;
  return store.cursor.At(index);
}

std::uint32_t Ghosts::ShownFrames() {
  const Store& store = TheStore();
  return store.shown ? store.shown->frames : 0;
}

void Ghosts::SetShown(GhostShown shown) {
  TheStore().drawn = shown;
}

void Ghosts::Trace(const eng::World&, nlohmann::json& line) {
  const Store& store = TheStore();
  const GhostShown& d = store.drawn;
  nlohmann::json out;
  out["enabled"] = Enabled();
  out["track"] = store.shown ? nlohmann::json(store.shown->frames) : nlohmann::json(nullptr);
  out["recorded"] =
      store.attempt ? nlohmann::json(store.recorder.frames()) : nlohmann::json(nullptr);
  bool shown = d.stamp == eng::Time::frameCount() && d.alpha > 0;
  out["shown"] = shown;
  if (shown) {
    out["frame"] = d.frame;
    out["position"] = {d.position.x, d.position.y};
    out["facing"] = d.mirrored ? -1 : 1;
    out["state"] = d.state;
    out["animFrame"] = d.animFrame;
    out["alpha"] = d.alpha;
  }
  line["ghost"] = out;
}

void Ghosts::ResetForTests() {
  TheStore() = Store{};
}

}  // namespace game
