#pragma once
// A render device without a window, for tests and --headless runs: textures keep their sizes
// (read from the PNG header, so a missing or non-PNG file fails as it would in the window), draws
// are counted and, if asked, recorded, and nothing is drawn.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderDevice.h"

namespace eng {

class HeadlessRenderDevice final : public RenderDevice {
 public:
  explicit HeadlessRenderDevice(PixelSize window = {kCanvasWidth, kCanvasHeight});

  TextureId LoadTexture(const std::string& path, std::string* error = nullptr) override;
  TextureId CreateTexture(int width, int height, const std::uint8_t* rgba) override;
  PixelSize TextureSize(TextureId texture) const override;
  // Known for textures made from pixels; a loaded file counts as not opaque.
  bool TextureOpaque(TextureId texture) const override;

  using RenderDevice::BeginFrame;
  void BeginFrame(Color clear, bool covered) override;
  void DrawSprite(const SpriteDraw& draw) override;
  void FillRect(const CanvasRect& rect, Color color) override;
  void EndFrame() override;

  // Always false: there are no pixels to save.
  bool SaveScreenshot(const std::string& path, std::string* error = nullptr) override;

  Vec2 WindowToCanvas(Vec2 windowPosition) const override;
  PixelSize WindowSize() const override { return window_; }
  void SetScaleMode(ScaleMode mode) override { mode_ = mode; }
  // Pretends the window was resized, so pointer mapping can be tested without one.
  void SetWindowSize(PixelSize window) { window_ = window; }

  // When on, every sprite draw of the current frame is kept (cleared at BeginFrame, memory
  // reused), so tests can check order, placement and flips.
  void SetRecording(bool on) { recording_ = on; }
  const std::vector<SpriteDraw>& RecordedSprites() const { return recorded_; }
  Color LastClearColor() const { return clear_; }

 private:
  std::vector<PixelSize> sizes_;  // index = id - 1
  std::vector<bool> opaque_;
  std::unordered_map<std::string, TextureId> byPath_;
  std::vector<SpriteDraw> recorded_;
  PixelSize window_;
  ScaleMode mode_ = ScaleMode::IntegerWhenFits;
  Color clear_;
  bool recording_ = false;
};

}  // namespace eng
