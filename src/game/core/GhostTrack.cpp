/*
 * Packs a run into three byte streams: x as straight lines, y as runs of one step, looks as runs
 * of one appearance. Recorder::Add extends the open run of each stream, or writes it out and opens
 * another; File closes the open runs and joins the streams behind a header. Decode checks that
 * header, then plays the whole track through a Cursor before handing it out. Values build on those
 * before them, so a Cursor reads forward only and starts again to go back. Writer and reader must
 * agree on the starting zeros and on each bit layout.
 */
#include "game/core/GhostTrack.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace game::GhostTrack {
namespace {

constexpr std::uint8_t kMagic[4] = {'T', 'L', 'G', 'H'};
constexpr std::size_t kMaxLevelName = 16;
constexpr std::uint64_t kInlineDelta = 15;  // a zig-zag y step this large follows its run
// The most a run, a line, a look or a header field takes: room kept before each is written.
constexpr std::size_t kMaxToken = 32;
// Speeds are fixed point with kSpeedShift fraction bits; kUnit is one pixel a frame.
constexpr std::int64_t kUnit = std::int64_t(1) << kSpeedShift;
constexpr std::int64_t kQuarter = kUnit / 4;
// A line never goes further than across all positions: this bounds count × speed.
constexpr std::int64_t kMaxReach = (std::int64_t(2) * kMaxCoordinate + 1) * kUnit;

// Moves the sign into the lowest bit, so small steps either way stay short as varints: 0, -1, 1,
// -2 become 0, 1, 2, 3.
std::uint64_t ZigZag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
std::int64_t UnZigZag(std::uint64_t v) {
  return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

// Seven bits a byte, lowest first, with the top bit set on all but the last: 300 becomes 0xAC
// 0x02.
void PutVarint(std::vector<std::uint8_t>& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(v));
}

// Reads a varint of at most 10 bytes that ends before `end`.
bool GetVarint(std::span<const std::uint8_t> bytes, std::size_t& at, std::size_t end,
               std::uint64_t& v) {
  v = 0;
  for (int shift = 0; shift < 64 && at < end; shift += 7) {
    std::uint8_t b = bytes[at++];
    v |= std::uint64_t(b & 0x7f) << shift;
    // At shift 63 only one bit of the value is left, so a tenth byte above 1 would not fit 64 bits
    // and is refused.
    if (!(b & 0x80)) return shift < 63 || b <= 1;
  }
  return false;
}

// C++ division rounds toward zero: -7 / 2 gives -3, which this lowers to -4. The speed bounds need
// true floors on both sides of zero.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
  return -FloorDiv(-a, b);
}

// The k-th frame (from 1) of a line of `speed` from `base`, at a phase of `phase` quarters of a
// pixel: the hero's true position lies anywhere between two pixels, so a line starting from a
// whole one needs it.
std::int64_t OnLine(std::int64_t base, std::int64_t speed, int phase, std::int64_t k) {
  // The right shift rounds down for negative sums too, which is the floor that SpeedsFor inverts.
  return base + ((k * speed + phase * kQuarter) >> kSpeedShift);
}

// The speeds that put the k-th frame of a line at `phase` `d` pixels from its base.
void SpeedsFor(std::int64_t d, std::int64_t k, int phase, std::int64_t& lo, std::int64_t& hi) {
  // Solves OnLine for the speed: the k-th frame must land in [d, d + 1) pixels. With d = 3, k = 2
  // and phase 2 (half a pixel), speeds run from 1.25 to just under 1.75 pixels a frame. The range
  // is empty when lo exceeds hi.
  lo = CeilDiv(d * kUnit - phase * kQuarter, k);
  hi = FloorDiv(d * kUnit + kUnit - 1 - phase * kQuarter, k);
}

// The phase and speed of a line written down: the phase that still fits, rounding (2) first,
// and its speed nearest to 0, the shortest to write.
int PickPhase(const std::int64_t (&lo)[4], const std::int64_t (&hi)[4]) {
  for (int phase : {2, 1, 3, 0})
    if (lo[phase] <= hi[phase]) return phase;
  return 2;  // not reached: a line always has a phase that fits
}
std::int64_t Pick(std::int64_t lo, std::int64_t hi) {
  if (lo <= 0 && hi >= 0) return 0;
  return lo > 0 ? lo : hi;
}

}  // namespace

std::int32_t Quantise(float worldUnits) {
  // NaN would pass through the clamp, and converting it to an integer is undefined.
  if (!std::isfinite(worldUnits)) return 0;
  double q = std::round(double(worldUnits) * kPerUnit);
  return static_cast<std::int32_t>(std::clamp(q, -double(kMaxCoordinate), double(kMaxCoordinate)));
}

// --- Recorder

Recorder::Recorder() {
  // Each stream may take the whole file: reserved here, once, so that Add never allocates.
  xs_.reserve(kMaxFileBytes);
  ys_.reserve(kMaxFileBytes);
  looks_.reserve(kMaxFileBytes);
}

// Clearing a vector keeps its capacity, so the space reserved in the constructor serves the next
// recording as well.
void Recorder::Clear() {
  xs_.clear();
  ys_.clear();
  looks_.clear();
  xLine_ = Line{};
  yRun_ = Run{};
  lookRun_ = LookRun{};
  last_ = GhostFrame{};
  frames_ = 0;
  overflow_ = false;
}

// Checks the limit for all streams together and this stream's own capacity. One refusal sets
// overflow_ until Clear, after which Add drops frames and File returns nothing.
bool Recorder::Room(const std::vector<std::uint8_t>& out) {
  if (xs_.size() + ys_.size() + looks_.size() + kMaxToken <= kMaxFileBytes &&
      out.size() + kMaxToken <= out.capacity())
    return true;
  overflow_ = true;
  return false;
}

void Recorder::PutRun(std::vector<std::uint8_t>& out, const Run& run) {
  std::uint64_t zz = ZigZag(run.value);
  // The count less one sits above four bits of step: three frames of step -2 (zig-zag 3) give 2 <<
  // 4 | 3 = 35, one byte. A low nibble of 15 says the step follows separately.
  std::uint64_t head = std::uint64_t(run.count - 1) << 4;
  if (zz < kInlineDelta) {
    PutVarint(out, head | zz);
  } else {
    PutVarint(out, head | kInlineDelta);
    PutVarint(out, zz);
  }
}

// The base is not written, since the reader carries it over from the last frame of the line
// before.
void Recorder::PutLine(std::vector<std::uint8_t>& out, const Line& line) {
  int phase = PickPhase(line.lo, line.hi);
  PutVarint(out, std::uint64_t(line.count - 1) << 2 | std::uint64_t(phase));
  PutVarint(out, ZigZag(Pick(line.lo[phase], line.hi[phase])));
}

void Recorder::PutLook(std::vector<std::uint8_t>& out, const LookRun& run) {
  PutVarint(out, std::uint64_t(run.count - 1) << 2 | std::uint64_t(run.kind));
  // The other kinds need no more bytes: the reader derives them from the look before.
  if (run.kind != LookKind::Full) return;
  PutVarint(out, run.look.state);
  PutVarint(out, run.look.frame);
  // Bit 0 is the mirroring and the scene sits above it, so scene 1 mirrored is 3.
  out.push_back(static_cast<std::uint8_t>((run.look.mirrored ? 1 : 0) | run.look.scene << 1));
}

void Recorder::Add(const GhostFrame& in) {
  // A recording that runs too long is given up as a whole, not cut at the limit.
  if (overflow_ || frames_ >= kMaxFrames) {
    overflow_ = true;
    return;
  }
  GhostFrame f = in;
  // Clamped to the ranges the Cursor accepts, or Decode would refuse the finished file.
  f.x = std::clamp(f.x, -kMaxCoordinate, kMaxCoordinate);
  f.y = std::clamp(f.y, -kMaxCoordinate, kMaxCoordinate);
  f.scene = std::min(f.scene, kMaxScene);

  // x: the line goes on while, at one phase or another, one speed still puts every frame of it
  // where it was.
  Line& line = xLine_;
  bool goesOn = false;
  std::int64_t lo[4], hi[4];
  if (line.count > 0)
    for (int phase = 0; phase < 4; ++phase) {
      // Example at phase 2 from base 0: x = 1 allows speeds from 0.5 to just under 1.5. Then x = 3
      // asks for 1.25 to just under 1.75, so the line goes on with 1.25 to just under 1.5.
      SpeedsFor(f.x - line.base, line.count + 1, phase, lo[phase], hi[phase]);
      // Ranges only narrow, so a phase ruled out once stays out until a new line begins.
      lo[phase] = std::max(lo[phase], line.lo[phase]);
      hi[phase] = std::min(hi[phase], line.hi[phase]);
      goesOn = goesOn || lo[phase] <= hi[phase];
    }
  if (goesOn) {
    std::copy(std::begin(lo), std::end(lo), line.lo);
    std::copy(std::begin(hi), std::end(hi), line.hi);
    ++line.count;
  } else {
    if (line.count > 0 && Room(xs_)) PutLine(xs_, line);
    // Must be read before line.last is overwritten below. The first line starts from 0, as the
    // Cursor does.
    line.base = line.count > 0 ? line.last : 0;
    // A single frame leaves every phase a non-empty range, so a new line can reach any x, however
    // far the jump.
    for (int phase = 0; phase < 4; ++phase)
      SpeedsFor(f.x - line.base, 1, phase, line.lo[phase], line.hi[phase]);
    line.count = 1;
  }
  line.last = f.x;

  // y: runs of one whole step.
  std::int64_t dy = std::int64_t(f.y) - (frames_ ? last_.y : 0);
  // The first step is measured from 0, where the Cursor's y starts too.
  if (yRun_.count > 0 && yRun_.value == dy) {
    ++yRun_.count;
  } else {
    if (yRun_.count > 0 && Room(ys_)) PutRun(ys_, yRun_);
    yRun_ = Run{dy, 1};
  }

  GhostFrame look = f;
  // Position is zeroed so that the comparison sees only the appearance.
  look.x = look.y = 0;
  if (lookRun_.count > 0 && lookRun_.look == look) {
    ++lookRun_.count;
  } else {
    GhostFrame next = lookRun_.look, restart = lookRun_.look;
    ++next.frame;
    restart.frame = 0;
    LookKind kind = LookKind::Full;
    // At 0xffff the increment above wraps to 0, which the reader refuses as a next frame; such a
    // change is stored as a restart instead.
    if (lookRun_.count > 0 && lookRun_.look.frame != 0xffff && next == look)
      kind = LookKind::Next;
    else if (lookRun_.count > 0 && restart == look)
      kind = LookKind::Restart;
    // A run is written only once it ends, when its count is known. The kind found above belongs to
    // the new run and waits in it.
    if (lookRun_.count > 0 && Room(looks_)) PutLook(looks_, lookRun_);
    lookRun_ = LookRun{look, kind, 1};
  }
  last_ = f;
  ++frames_;
}

std::optional<std::vector<std::uint8_t>> Recorder::File(std::string_view level) const {
  if (overflow_ || level.empty() || level.size() > kMaxLevelName) return std::nullopt;
  // Closing the open runs on copies leaves the recorder as it was, so recording can continue
  // afterwards.
  std::vector<std::uint8_t> xs = xs_, ys = ys_, looks = looks_;
  if (xLine_.count) PutLine(xs, xLine_);
  if (yRun_.count) PutRun(ys, yRun_);
  if (lookRun_.count) PutLook(looks, lookRun_);
  std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
  out.push_back(kVersion);
  out.push_back(static_cast<std::uint8_t>(level.size()));
  out.insert(out.end(), level.begin(), level.end());
  PutVarint(out, frames_);
  PutVarint(out, xs.size());
  PutVarint(out, ys.size());
  PutVarint(out, looks.size());
  out.insert(out.end(), xs.begin(), xs.end());
  out.insert(out.end(), ys.begin(), ys.end());
  out.insert(out.end(), looks.begin(), looks.end());
  // Room counts neither the header nor the runs closed here, so the total is checked again.
  if (out.size() > kMaxFileBytes) return std::nullopt;
  return out;
}

// --- Reading

std::optional<Track> Decode(std::span<const std::uint8_t> bytes, std::string* error) {
  auto fail = [error](const std::string& why) -> std::optional<Track> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (bytes.size() > kMaxFileBytes)
    return fail("it is larger than " + std::to_string(kMaxFileBytes) + " bytes");
  if (bytes.size() < 6 || !std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin()))
    return fail("it does not start as a ghost file");
  if (bytes[4] != kVersion)
    return fail("it is of version " + std::to_string(bytes[4]) + ", not " +
                std::to_string(kVersion));
  std::size_t nameSize = bytes[5];
  if (nameSize == 0 || nameSize > kMaxLevelName || 6 + nameSize > bytes.size())
    return fail("its level name is cut short or too long");
  Track track;
  track.level.assign(bytes.begin() + 6, bytes.begin() + 6 + std::ptrdiff_t(nameSize));
  for (char c : track.level)
    if (c < '!' || c > '~') return fail("its level name is not plain text");
  std::size_t at = 6 + nameSize;
  std::uint64_t frames = 0, sizes[3] = {};
  if (!GetVarint(bytes, at, bytes.size(), frames)) return fail("its frame count is cut short");
  if (frames > kMaxFrames)
    return fail("it holds " + std::to_string(frames) + " frames, more than " +
                std::to_string(kMaxFrames));
  for (auto& size : sizes)
    if (!GetVarint(bytes, at, bytes.size(), size)) return fail("its header is cut short");
  std::uint64_t left = bytes.size() - at;
  // The sizes come from the file and may be any 64-bit number. Subtracting step by step, each
  // after its check, cannot wrap as a sum could.
  if (sizes[0] > left || sizes[1] > left - sizes[0] || sizes[2] != left - sizes[0] - sizes[1])
    return fail("its streams do not fill the file (" + std::to_string(left) +
                " bytes after the header, the streams say " +
                std::to_string(sizes[0] + sizes[1] + sizes[2]) + ")");
  track.frames = static_cast<std::uint32_t>(frames);
  // The track owns a copy of the whole file, header included, so the offsets below count from the
  // file's first byte.
  track.bytes.assign(bytes.begin(), bytes.end());
  track.xBegin = at;
  track.yBegin = at + sizes[0];
  track.lookBegin = track.yBegin + sizes[1];
  track.end = bytes.size();
  // Plays it through once: a file whose every frame reads is one the player can be shown.
  Cursor cursor(&track);
  for (std::uint32_t i = 0; i < track.frames; ++i)
    if (!cursor.At(i)) return fail("frame " + std::to_string(i) + " does not read");
  // Catches runs left over after the last frame, and streams whose reading did not stop exactly at
  // their end.
  if (!cursor.AtEnd())
    return fail("its streams hold more than " + std::to_string(frames) + " frames");
  return track;
}

// Keeps a pointer to the track, which must outlive the cursor. With null, At returns nothing.
Cursor::Cursor(const Track* track) : track_(track) {
  Restart();
}

void Cursor::Restart() {
  x_ = y_ = Stream{};
  if (track_) {
    x_.at = track_->xBegin;
    y_.at = track_->yBegin;
    lookAt_ = track_->lookBegin;
  }
  lookLeft_ = 0;
  current_ = GhostFrame{};
  index_ = 0;
}

bool Cursor::AtEnd() const {
  return track_ && x_.left == 0 && y_.left == 0 && lookLeft_ == 0 && x_.at == track_->yBegin &&
         y_.at == track_->lookBegin && lookAt_ == track_->end;
}

bool Cursor::NextX(std::uint32_t remaining) {
  Stream& s = x_;
  std::span<const std::uint8_t> bytes(track_->bytes);
  if (s.left == 0) {
    std::uint64_t head = 0, zz = 0;
    if (!GetVarint(bytes, s.at, track_->yBegin, head) ||
        !GetVarint(bytes, s.at, track_->yBegin, zz) || (head >> 2) >= remaining)
      return false;
    std::int64_t speed = UnZigZag(zz);
    std::uint64_t count = (head >> 2) + 1;
    // Bounds count × speed, so that no frame of the line can overflow.
    if (std::uint64_t(speed < 0 ? -(speed + 1) : speed) > std::uint64_t(kMaxReach) / count)
      return false;
    // The new line starts where the last one ended, mirroring line.base in Recorder::Add.
    s.base = s.value;
    s.step = speed;
    s.phase = static_cast<int>(head & 3);
    s.done = 0;
    s.left = static_cast<std::uint32_t>(count);
  }
  ++s.done;
  // Worked out from the base each time, not by adding to the last pixel, so the fractions are not
  // lost between frames.
  s.value = OnLine(s.base, s.step, s.phase, s.done);
  if (s.value < -kMaxCoordinate || s.value > kMaxCoordinate) return false;
  --s.left;
  current_.x = static_cast<std::int32_t>(s.value);
  return true;
}

bool Cursor::NextY(std::uint32_t remaining) {
  Stream& s = y_;
  std::span<const std::uint8_t> bytes(track_->bytes);
  if (s.left == 0) {
    std::uint64_t head = 0, zz = 0;
    if (!GetVarint(bytes, s.at, track_->lookBegin, head)) return false;
    zz = head & kInlineDelta;
    if (zz == kInlineDelta && !GetVarint(bytes, s.at, track_->lookBegin, zz)) return false;
    std::uint64_t count = (head >> 4) + 1;
    // No valid step is longer than the full range from one limit to the other; refusing larger
    // ones also keeps the addition below from overflowing.
    if (count > remaining || zz > ZigZag(std::int64_t(2) * kMaxCoordinate)) return false;
    s.step = UnZigZag(zz);
    s.left = static_cast<std::uint32_t>(count);
  }
  s.value += s.step;
  if (s.value < -kMaxCoordinate || s.value > kMaxCoordinate) return false;
  --s.left;
  current_.y = static_cast<std::int32_t>(s.value);
  return true;
}

bool Cursor::NextLook(std::uint32_t remaining) {
  if (lookLeft_ == 0) {
    std::span<const std::uint8_t> bytes(track_->bytes);
    std::size_t end = track_->end;
    std::uint64_t head = 0;
    if (!GetVarint(bytes, lookAt_, end, head)) return false;
    std::uint64_t count = (head >> 2) + 1;
    if (count > remaining) return false;
    switch (head & 3) {
      case 0:  // the next frame of the look before: there must be one
        // The first frame has no look before it, and 0xffff would wrap to 0.
        if (index_ == 0 || current_.frame == 0xffff) return false;
        ++current_.frame;
        break;
      case 1:  // the first frame of the look before's state
        if (index_ == 0) return false;
        current_.frame = 0;
        break;
      case 2: {
        std::uint64_t state = 0, frame = 0;
        if (!GetVarint(bytes, lookAt_, end, state) || !GetVarint(bytes, lookAt_, end, frame) ||
            lookAt_ >= end || state > 0xffff || frame > 0xffff)
          return false;
        std::uint8_t flags = bytes[lookAt_++];
        if ((flags >> 1) > kMaxScene) return false;
        current_.state = static_cast<std::uint16_t>(state);
        current_.frame = static_cast<std::uint16_t>(frame);
        current_.mirrored = flags & 1;
        current_.scene = static_cast<std::uint8_t>(flags >> 1);
        break;
      }
      default:
        return false;
    }
    lookLeft_ = static_cast<std::uint32_t>(count);
  }
  --lookLeft_;
  return true;
}

bool Cursor::Next() {
  // Includes the frame about to be read, so a run may cover at most this many.
  std::uint32_t remaining = track_->frames - index_;
  if (!NextX(remaining) || !NextY(remaining) || !NextLook(remaining)) return false;
  ++index_;
  return true;
}

std::optional<GhostFrame> Cursor::At(std::uint32_t index) {
  if (!track_ || index >= track_->frames) return std::nullopt;
  // index_ counts the frames read, so current_ is frame index_ - 1. After frame 5 it is 6: At(5)
  // returns current_ again, At(6) reads one more, and At(4) replays from the start.
  if (index_ == 0 || index + 1 < index_) Restart();
  while (index_ <= index)
    if (!Next()) return std::nullopt;
  return current_;
}

}  // namespace game::GhostTrack
