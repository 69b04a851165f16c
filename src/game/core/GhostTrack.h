#pragma once
// The ghost's track: what the hero looked like on every counted frame of a clear (where it was,
// which way it faced, the animation frame it showed, and whether it was in the level or on its
// bonus stage), delta-coded into a few kilobytes (docs/records.md). Apart from the game so that a
// fuzzer can take it alone.
//
// A file is a header (magic, version, the level's name, the frame count, the three streams'
// lengths) and three streams, positions in art pixels: x as runs of a steady speed (the hero
// runs at a fraction of a pixel over a whole one a frame, which whole-step runs break up), y as
// runs of one whole step (still on the ground, or the short arcs of a jump), and the look as runs
// of one animation frame.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct GhostFrame {
  std::int32_t x = 0;  // art pixels (GhostTrack::kPerUnit to a world unit)
  std::int32_t y = 0;
  std::uint16_t state = 0;  // the animator's state index
  std::uint16_t frame = 0;  // the frame within that state
  bool mirrored = false;    // drawn facing left
  std::uint8_t scene = 0;   // 0: the level, 1: its bonus stage
  bool operator==(const GhostFrame&) const = default;
};

namespace GhostTrack {

inline constexpr std::uint8_t kVersion = 1;
// One step of a position: a pixel of the art (80 to the world unit).
inline constexpr float kPerUnit = 80;
// Positions stay within this many steps of the origin (a level is a few hundred units wide).
inline constexpr std::int32_t kMaxCoordinate = 1 << 28;
// A track of a level is a few kilobytes; a file past this is not one the game wrote.
inline constexpr std::size_t kMaxFileBytes = 64 * 1024;
// As long as the longest clear the records keep.
inline constexpr std::uint32_t kMaxFrames = 4'000'000;
inline constexpr std::uint8_t kMaxScene = 1;
// A speed on x is in 1/4096 of a pixel a frame.
inline constexpr int kSpeedShift = 12;

// The quantised position of a world point (clamped to kMaxCoordinate).
std::int32_t Quantise(float worldUnits);

// Codes frames as they come. It reserves its whole size once, so adding a frame never allocates;
// a track that would outgrow kMaxFileBytes stops growing and reports overflow().
class Recorder {
 public:
  Recorder();
  void Clear();
  void Add(const GhostFrame& frame);
  std::uint32_t frames() const { return frames_; }
  bool overflow() const { return overflow_; }
  // The whole file for `level` ("1-1"), or nothing after an overflow.
  std::optional<std::vector<std::uint8_t>> File(std::string_view level) const;

 private:
  struct Run {
    std::int64_t value = 0;
    std::uint32_t count = 0;
  };
  // Frames that lie on one line from `base`: for each phase (a quarter pixel apart) every speed
  // in [lo, hi] puts them all where they were (none when lo > hi).
  struct Line {
    std::int64_t base = 0, lo[4] = {}, hi[4] = {};
    std::int32_t last = 0;
    std::uint32_t count = 0;
  };
  enum class LookKind : std::uint8_t { Next, Restart, Full };
  struct LookRun {
    GhostFrame look;
    LookKind kind = LookKind::Full;
    std::uint32_t count = 0;
  };
  bool Room(const std::vector<std::uint8_t>& out);
  static void PutRun(std::vector<std::uint8_t>& out, const Run& run);
  static void PutLine(std::vector<std::uint8_t>& out, const Line& line);
  static void PutLook(std::vector<std::uint8_t>& out, const LookRun& run);

  std::vector<std::uint8_t> xs_, ys_, looks_;
  Line xLine_;
  Run yRun_;
  LookRun lookRun_;
  GhostFrame last_;
  std::uint32_t frames_ = 0;
  bool overflow_ = false;
};

// A file read back: its header and its streams, checked whole (every stream holds exactly
// `frames` frames, every coordinate and scene in range).
struct Track {
  std::string level;
  std::uint32_t frames = 0;
  std::vector<std::uint8_t> bytes;  // the file
  std::size_t xBegin = 0, yBegin = 0, lookBegin = 0, end = 0;
};
std::optional<Track> Decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

// Plays a track from its first frame on; going back starts again from the first.
class Cursor {
 public:
  Cursor() : Cursor(nullptr) {}
  explicit Cursor(const Track* track);
  // The frame at `index` (below track->frames), or nothing.
  std::optional<GhostFrame> At(std::uint32_t index);
  // Every stream has been read to its end (after the last frame of a whole track).
  bool AtEnd() const;

 private:
  struct Stream {
    std::size_t at = 0;
    std::int64_t value = 0, step = 0;
    std::int64_t base = 0, done = 0;  // x: where the line started, frames of it played
    int phase = 0;                    // x: the line's phase, in quarters of a pixel
    std::uint32_t left = 0;
  };
  void Restart();
  bool Next();
  bool NextX(std::uint32_t remaining);
  bool NextY(std::uint32_t remaining);
  bool NextLook(std::uint32_t remaining);
  const Track* track_ = nullptr;
  Stream x_, y_;
  std::size_t lookAt_ = 0;
  std::uint32_t lookLeft_ = 0;
  GhostFrame current_;
  std::uint32_t index_ = 0;  // frames played; current_ is frame index_ - 1
};

}  // namespace GhostTrack
}  // namespace game
