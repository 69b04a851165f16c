#include "game/core/GhostTrack.h"

#include <algorithm>
#include <cmath>

namespace game::GhostTrack {
namespace {

constexpr std::uint8_t kMagic[4] = {'T', 'L', 'G', 'H'};
constexpr std::size_t kMaxLevelName = 16;
constexpr std::uint64_t kInlineDelta = 15;  // a zig-zag delta this large follows its run
// The most a run, a look or a header field takes: room kept before each is written.
constexpr std::size_t kMaxToken = 32;

std::uint64_t ZigZag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
std::int64_t UnZigZag(std::uint64_t v) {
  return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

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
    if (!(b & 0x80)) return shift < 63 || b <= 1;
  }
  return false;
}

}  // namespace

std::int32_t Quantise(float worldUnits) {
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

void Recorder::Clear() {
  xs_.clear();
  ys_.clear();
  looks_.clear();
  xRun_ = yRun_ = Run{};
  lookRun_ = LookRun{};
  last_ = GhostFrame{};
  frames_ = 0;
  overflow_ = false;
}

bool Recorder::Room(const std::vector<std::uint8_t>& out) {
  if (xs_.size() + ys_.size() + looks_.size() + kMaxToken <= kMaxFileBytes &&
      out.size() + kMaxToken <= out.capacity())
    return true;
  overflow_ = true;
  return false;
}

void Recorder::PutRun(std::vector<std::uint8_t>& out, const Run& run) {
  std::uint64_t zz = ZigZag(run.value);
  std::uint64_t head = std::uint64_t(run.count - 1) << 4;
  if (zz < kInlineDelta) {
    PutVarint(out, head | zz);
  } else {
    PutVarint(out, head | kInlineDelta);
    PutVarint(out, zz);
  }
}

void Recorder::PutLook(std::vector<std::uint8_t>& out, const LookRun& run) {
  std::uint64_t head = std::uint64_t(run.count - 1) << 1;
  if (run.next) {
    PutVarint(out, head);
    return;
  }
  PutVarint(out, head | 1);
  PutVarint(out, run.look.state);
  PutVarint(out, run.look.frame);
  out.push_back(static_cast<std::uint8_t>((run.look.mirrored ? 1 : 0) | run.look.scene << 1));
}

void Recorder::Flush(std::vector<std::uint8_t>& out, const Run& run) {
  if (run.count > 0 && Room(out)) PutRun(out, run);
}

void Recorder::FlushLook() {
  if (lookRun_.count > 0 && Room(looks_)) PutLook(looks_, lookRun_);
}

void Recorder::Add(const GhostFrame& in) {
  if (overflow_ || frames_ >= kMaxFrames) {
    overflow_ = true;
    return;
  }
  GhostFrame f = in;
  f.x = std::clamp(f.x, -kMaxCoordinate, kMaxCoordinate);
  f.y = std::clamp(f.y, -kMaxCoordinate, kMaxCoordinate);
  f.scene = std::min(f.scene, kMaxScene);
  auto step = [this](std::vector<std::uint8_t>& out, Run& run, std::int64_t delta) {
    if (run.count > 0 && run.value == delta) {
      ++run.count;
      return;
    }
    Flush(out, run);
    run = Run{delta, 1};
  };
  step(xs_, xRun_, std::int64_t(f.x) - (frames_ ? last_.x : 0));
  step(ys_, yRun_, std::int64_t(f.y) - (frames_ ? last_.y : 0));
  GhostFrame look = f;
  look.x = look.y = 0;
  if (lookRun_.count > 0 && lookRun_.look == look) {
    ++lookRun_.count;
  } else {
    GhostFrame following = lookRun_.look;
    ++following.frame;
    bool next = lookRun_.count > 0 && following == look && lookRun_.look.frame != 0xffff;
    FlushLook();
    lookRun_ = LookRun{look, next, 1};
  }
  last_ = f;
  ++frames_;
}

std::optional<std::vector<std::uint8_t>> Recorder::File(std::string_view level) const {
  if (overflow_ || level.size() > kMaxLevelName) return std::nullopt;
  std::vector<std::uint8_t> xs = xs_, ys = ys_, looks = looks_;
  if (xRun_.count) PutRun(xs, xRun_);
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
  if (sizes[0] > left || sizes[1] > left - sizes[0] || sizes[2] != left - sizes[0] - sizes[1])
    return fail("its streams do not fill the file (" + std::to_string(left) + " bytes after the " +
                "header, the streams say " + std::to_string(sizes[0] + sizes[1] + sizes[2]) + ")");
  track.frames = static_cast<std::uint32_t>(frames);
  track.bytes.assign(bytes.begin(), bytes.end());
  track.xBegin = at;
  track.yBegin = at + sizes[0];
  track.lookBegin = track.yBegin + sizes[1];
  track.end = bytes.size();
  // Plays it through once: a file whose every frame reads is one the player can be shown.
  Cursor cursor(&track);
  for (std::uint32_t i = 0; i < track.frames; ++i)
    if (!cursor.At(i)) return fail("frame " + std::to_string(i) + " does not read");
  if (!cursor.AtEnd())
    return fail("its streams hold more than " + std::to_string(frames) + " frames");
  return track;
}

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

bool Cursor::Next() {
  const Track& t = *track_;
  std::span<const std::uint8_t> bytes(t.bytes);
  std::uint32_t remaining = t.frames - index_;
  auto position = [&](Stream& s, std::size_t end, std::int32_t& out) {
    if (s.left == 0) {
      std::uint64_t head = 0, zz = 0;
      if (!GetVarint(bytes, s.at, end, head)) return false;
      zz = head & kInlineDelta;
      if (zz == kInlineDelta && !GetVarint(bytes, s.at, end, zz)) return false;
      std::uint64_t count = (head >> 4) + 1;
      if (count > remaining || zz > ZigZag(std::int64_t(2) * kMaxCoordinate)) return false;
      s.step = UnZigZag(zz);
      s.left = static_cast<std::uint32_t>(count);
    }
    s.value += s.step;
    if (s.value < -kMaxCoordinate || s.value > kMaxCoordinate) return false;
    --s.left;
    out = static_cast<std::int32_t>(s.value);
    return true;
  };
  if (!position(x_, t.yBegin, current_.x) || !position(y_, t.lookBegin, current_.y)) return false;
  if (lookLeft_ == 0) {
    std::uint64_t head = 0;
    if (!GetVarint(bytes, lookAt_, t.end, head)) return false;
    std::uint64_t count = (head >> 1) + 1;
    if (count > remaining) return false;
    if (head & 1) {
      std::uint64_t state = 0, frame = 0;
      if (!GetVarint(bytes, lookAt_, t.end, state) || !GetVarint(bytes, lookAt_, t.end, frame) ||
          lookAt_ >= t.end || state > 0xffff || frame > 0xffff)
        return false;
      std::uint8_t flags = bytes[lookAt_++];
      if ((flags >> 1) > kMaxScene) return false;
      current_.state = static_cast<std::uint16_t>(state);
      current_.frame = static_cast<std::uint16_t>(frame);
      current_.mirrored = flags & 1;
      current_.scene = static_cast<std::uint8_t>(flags >> 1);
    } else {
      // The next frame of the look before: there must be one.
      if (index_ == 0 || current_.frame == 0xffff) return false;
      ++current_.frame;
    }
    lookLeft_ = static_cast<std::uint32_t>(count);
  }
  --lookLeft_;
  ++index_;
  return true;
}

std::optional<GhostFrame> Cursor::At(std::uint32_t index) {
  if (!track_ || index >= track_->frames) return std::nullopt;
  if (index_ == 0 || index + 1 < index_) Restart();
  while (index_ <= index)
    if (!Next()) return std::nullopt;
  return current_;
}

}  // namespace game::GhostTrack
