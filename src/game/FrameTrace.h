#pragma once
// The frame trace (`tidelark --trace FILE`): one JSON line per frame, so a run can be checked from
// outside. The engine writes the line's header (frame, time, scene, time scale); the game adds
// groups, each one top-level key of the line, chosen by name (`--trace-fields camera,ui`). A group
// that is not chosen costs nothing: its writer never runs.
//
// Adding a group is one row in the table of FrameTrace.cpp: its name, a writer that fills
// `line[name]` (and nothing else), and whether plain `--trace` writes it.
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class World;
}

namespace game {

struct TraceGroup {
  std::string_view name;
  // Fills line[name]; may leave the key out when there is nothing to show (no player).
  void (*write)(const eng::World& world, nlohmann::json& line);
  bool byDefault;
  // Told whether the group is chosen, for groups that need the engine to keep something for them
  // (the log of clip starts). May be null.
  void (*select)(bool chosen) = nullptr;
};

// Every group, in the order lines are written.
std::span<const TraceGroup> TraceGroups();

// The groups one trace writes. Choosing (or not choosing) "audio" switches the engine's log of
// clip starts for the whole program, so the program keeps one FrameTrace.
class FrameTrace {
 public:
  // The default groups: what `--trace` alone writes.
  FrameTrace();

  // Chooses the groups from a comma-separated list of names; "default" stands for the default
  // groups and "all" for every group. False with a message naming the bad entry; the choice is
  // then unchanged.
  bool Select(std::string_view list, std::string& error);
  // Adds the chosen groups to one trace line.
  void Write(const eng::World& world, nlohmann::json& line) const;

  bool chosen(std::string_view name) const;
  // "run, save, player, ..." for messages and --help.
  static std::string GroupNames();

 private:
  void Apply();
  std::vector<const TraceGroup*> groups_;
};

// The writers of the groups other than the run state's own (RunState.h).
void TraceCamera(const eng::World& world, nlohmann::json& line);
void TraceAnimator(const eng::World& world, nlohmann::json& line);
void TraceDraw(const eng::World& world, nlohmann::json& line);
void TraceAudio(const eng::World& world, nlohmann::json& line);
void TraceUi(const eng::World& world, nlohmann::json& line);
void TraceProjectiles(const eng::World& world, nlohmann::json& line);

}  // namespace game
