#pragma once
// The render device for players: an SDL window with SDL_Renderer. Frames are drawn into an
// 854×480 canvas texture, which is then shown letterboxed in the window with nearest-neighbour
// sampling; screenshots read that canvas, so they are the same size whatever the window is.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/RenderDevice.h"

namespace eng {

struct WindowSettings {
  std::string title = "Tidelark";
  int width = 2 * kCanvasWidth;
  int height = 2 * kCanvasHeight;
  bool resizable = true;
  bool fullscreen = false;  // desktop-sized, borderless
  bool vsync = true;
  bool software = false;  // skip the GPU renderer (CI, SDL_VIDEODRIVER=offscreen)
};

class SdlRenderDevice final : public RenderDevice {
 public:
  // Opens the window. Tries the GPU renderer first and falls back to the software one. Returns
  // null with a reason in `error` when no window or renderer can be made.
  static std::unique_ptr<SdlRenderDevice> Create(const WindowSettings& settings,
                                                 std::string* error = nullptr);
  ~SdlRenderDevice() override;
  SdlRenderDevice(const SdlRenderDevice&) = delete;
  SdlRenderDevice& operator=(const SdlRenderDevice&) = delete;

  TextureId LoadTexture(const std::string& path, std::string* error = nullptr) override;
  TextureId CreateTexture(int width, int height, const std::uint8_t* rgba) override;
  PixelSize TextureSize(TextureId texture) const override;
  bool TextureOpaque(TextureId texture) const override;

  using RenderDevice::BeginFrame;
  void BeginFrame(Color clear, bool covered) override;
  void DrawSprite(const SpriteDraw& draw) override;
  void FillRect(const CanvasRect& rect, Color color) override;
  void EndFrame() override;

  bool SaveScreenshot(const std::string& path, std::string* error = nullptr) override;

  Vec2 WindowToCanvas(Vec2 windowPosition) const override;
  PixelSize WindowSize() const override;
  void SetScaleMode(ScaleMode mode) override;
  void SetFullscreen(bool on) override;

  // Resizes the window (tests, a settings menu); the letterbox follows at the next frame.
  void SetWindowSize(PixelSize size);
  // SDL's id for the window, to match window events to it.
  std::uint32_t WindowId() const;
  // The renderer SDL chose ("opengl", "software", ...), for logs.
  std::string RendererName() const;

 private:
  struct Impl;
  struct Key {
    explicit Key() = default;
  };

 public:
  // Only Create can make the key; use Create.
  SdlRenderDevice(Key, std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
