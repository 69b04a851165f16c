/*
 * Stands in for a window by keeping only bookkeeping: texture sizes and opacity, draw counts, and
 * optionally the draws themselves. Loading reads a PNG's first bytes and creating scans the alpha
 * bytes; both append to two parallel lists whose position plus one is the texture id. BeginFrame
 * resets the counts and the recording, so both stay readable after EndFrame until the next frame
 * starts.
 */
#include "engine/render/HeadlessRenderDevice.h"

#include <SDL.h>

#include <array>
#include <cstring>

namespace eng {
namespace {

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         std::uint32_t(p[3]);
}

// Reads the size from a PNG's IHDR chunk (through SDL_RWops, so packaged assets work too).
bool ReadPngSize(const std::string& path, PixelSize& size, std::string& reason) {
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  if (!file) {
    reason = "cannot open the file";
    return false;
  }
  // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type, then
  // width at 16 and height at 20, both big-endian.
  std::array<std::uint8_t, 24> header{};
  size_t got = SDL_RWread(file, header.data(), 1, header.size());
  SDL_RWclose(file);
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (got < header.size() || std::memcmp(header.data(), kSignature, 8) != 0 ||
      std::memcmp(header.data() + 12, "IHDR", 4) != 0) {
    reason = "not a PNG image";
    return false;
  }
  std::uint32_t w = BigEndian32(header.data() + 16);
  std::uint32_t h = BigEndian32(header.data() + 20);
  // Checked while still unsigned, so the casts to int below cannot overflow.
  if (w == 0 || h == 0 || w > 16384 || h > 16384) {
    reason = "PNG has an unusable size";
    return false;
  }
  size = {int(w), int(h)};
  return true;
}

}  // namespace

HeadlessRenderDevice::HeadlessRenderDevice(PixelSize window) : window_(window) {}

TextureId HeadlessRenderDevice::LoadTexture(const std::string& path, std::string* error) {
  if (auto it = byPath_.find(path); it != byPath_.end()) return it->second;
  PixelSize size;
  std::string reason;
  // A failure is not remembered in byPath_, so the next load of this path reads the file again.
  if (!ReadPngSize(path, size, reason)) {
    if (error) *error = "cannot load texture '" + path + "': " + reason;
    return kNoTexture;
  }
  sizes_.push_back(size);
  opaque_.push_back(false);
  // Taken after the push, so the first texture gets id 1 and 0 stays free for kNoTexture. sizes_
  // and opaque_ must grow together, or ids would index the wrong entry.
  TextureId id = TextureId(sizes_.size());
  byPath_.emplace(path, id);
  return id;
}

TextureId HeadlessRenderDevice::CreateTexture(int width, int height, const std::uint8_t* rgba) {
  if (width <= 0 || height <= 0) return kNoTexture;
  sizes_.push_back({width, height});
  // Null pixels still yield a valid id, but count as not opaque; otherwise the scan stops at the
  // first alpha below 255.
  bool opaque = rgba != nullptr;
  for (std::size_t i = 0; opaque && i < std::size_t(width) * std::size_t(height); ++i)
    opaque = rgba[i * 4 + 3] == 255;
  opaque_.push_back(opaque);
  return TextureId(sizes_.size());
}

bool HeadlessRenderDevice::TextureOpaque(TextureId texture) const {
  return texture != kNoTexture && texture <= opaque_.size() && opaque_[texture - 1];
}

PixelSize HeadlessRenderDevice::TextureSize(TextureId texture) const {
  if (texture == kNoTexture || texture > sizes_.size()) return {};
  return sizes_[texture - 1];
}

void HeadlessRenderDevice::BeginFrame(Color clear, bool) {
  stats_ = {};
  clear_ = clear;
  recorded_.clear();
}

void HeadlessRenderDevice::DrawSprite(const SpriteDraw& draw) {
  if (draw.texture == kNoTexture || draw.texture > sizes_.size()) return;
  ++stats_.sprites;
  // recorded_ holds copies, so the caller may reuse its SpriteDraw.
  if (recording_) recorded_.push_back(draw);
}

void HeadlessRenderDevice::FillRect(const CanvasRect&, Color) {
  ++stats_.rects;
}

void HeadlessRenderDevice::EndFrame() {
  ++framesPresented_;
}

bool HeadlessRenderDevice::SaveScreenshot(const std::string& path, std::string* error) {
  if (error) {
    *error =
        "cannot save screenshot '" + path +
        "': the headless renderer draws no pixels (use the window, or SDL_VIDEODRIVER=offscreen)";
  }
  return false;
}

Vec2 HeadlessRenderDevice::WindowToCanvas(Vec2 windowPosition) const {
  // A 1708×960 window has scale 2 and no bars, so (200, 100) maps to (100, 50).
  return ComputeLetterbox(window_.width, window_.height, mode_).WindowToCanvas(windowPosition);
}

}  // namespace eng
