#pragma once
// The drawing backend the engine's renderers talk to: a real SDL window or a headless stand-in.
// Coordinates are logical canvas pixels (854×480, origin top-left, y down); the device scales the
// canvas to the window with letterboxing, so nothing above this layer knows the window's size.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Canvas.h"
#include "engine/core/Math.h"

namespace eng {

// Art is drawn at 80 pixels per world unit and shown at 2× on the canvas.
constexpr float kArtPixelsPerUnit = 80.0f;
constexpr float kCanvasPixelsPerUnit = 160.0f;

// 0 is "no texture"; a failed load returns it, and drawing it does nothing.
using TextureId = std::uint32_t;
constexpr TextureId kNoTexture = 0;

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// Whole pixels inside a texture, origin top-left.
struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const PixelRect&) const = default;
};

// Canvas pixels, origin top-left, y down.
struct CanvasRect {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
};

// One textured quad. `size` is in canvas pixels; a negative component mirrors on that axis, as if
// the matching flip were set. `angleDegrees` turns clockwise on the canvas around `centre`.
struct SpriteDraw {
  TextureId texture = kNoTexture;
  PixelRect source;
  Vec2 centre;
  Vec2 size;
  float angleDegrees = 0;
  bool flipX = false;
  bool flipY = false;
  Color color;  // multiplies the texture; alpha 0 draws nothing
};

// How the canvas fills a window: whole-number scale whenever the canvas fits at least once (crisp
// pixels, wider bars), otherwise the largest fractional scale that fits.
enum class ScaleMode { IntegerWhenFits, Fit };

// Counts of what one frame asked for; headless tests read them.
struct FrameStats {
  int sprites = 0;
  int rects = 0;
};

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;

  // Loads a PNG once; loading the same path again returns the same id. On failure returns
  // kNoTexture and, if given, puts a message naming the file and the reason in `error`.
  virtual TextureId LoadTexture(const std::string& path, std::string* error = nullptr) = 0;
  // A texture from straight RGBA bytes (row-major, 4 bytes a pixel), e.g. the built-in font.
  virtual TextureId CreateTexture(int width, int height, const std::uint8_t* rgba) = 0;
  // {0, 0} for kNoTexture or an unknown id.
  virtual PixelSize TextureSize(TextureId texture) const = 0;
  // True when every pixel of the texture is fully opaque, so what it covers need not be drawn.
  // False when unknown.
  virtual bool TextureOpaque(TextureId) const { return false; }

  // Starts a frame: the whole canvas takes `clear`, the bars around it stay black. `covered` says
  // that something opaque will be drawn over the whole canvas this frame, so the clear, which
  // nothing would show, may be left out.
  virtual void BeginFrame(Color clear, bool covered) = 0;
  void BeginFrame(Color clear) { BeginFrame(clear, false); }
  virtual void DrawSprite(const SpriteDraw& draw) = 0;
  // Alpha-blended, like sprites.
  virtual void FillRect(const CanvasRect& rect, Color color) = 0;
  // Ends the frame and shows it.
  virtual void EndFrame() = 0;

  // Writes the last finished frame's canvas (854×480, without bars) as a PNG, through a temporary
  // file so a crash never leaves half an image. False with a reason in `error` on failure.
  virtual bool SaveScreenshot(const std::string& path, std::string* error = nullptr) = 0;

  // A position in window coordinates (as SDL reports the mouse) to canvas pixels, through the
  // current letterbox. Positions on the bars map outside 0..854 × 0..480.
  virtual Vec2 WindowToCanvas(Vec2 windowPosition) const = 0;
  // The visible window in window coordinates.
  virtual PixelSize WindowSize() const = 0;

  virtual void SetScaleMode(ScaleMode mode) = 0;
  // Desktop-sized borderless window, or back to the window it was. A device without a window
  // only keeps the state.
  virtual void SetFullscreen(bool on) { fullscreen_ = on; }
  bool IsFullscreen() const { return fullscreen_; }

  // What the frame in progress (or, after EndFrame, the last frame) drew.
  const FrameStats& Stats() const { return stats_; }
  std::uint64_t FramesPresented() const { return framesPresented_; }

 protected:
  bool fullscreen_ = false;
  FrameStats stats_;
  std::uint64_t framesPresented_ = 0;
};

// Where the canvas lands in a window of the given size, in window pixels.
struct Letterbox {
  float scale = 1;
  float x = 0;  // left edge of the canvas
  float y = 0;  // top edge of the canvas
  float width = kCanvasWidth;
  float height = kCanvasHeight;

  Vec2 WindowToCanvas(Vec2 window) const {
    return {(window.x - x) / scale, (window.y - y) / scale};
  }
  Vec2 CanvasToWindow(Vec2 canvas) const { return {canvas.x * scale + x, canvas.y * scale + y}; }
};

// The same placement SDL computes for a logical size; a window of zero size gets scale 1.
Letterbox ComputeLetterbox(int windowWidth, int windowHeight,
                           ScaleMode mode = ScaleMode::IntegerWhenFits);

}  // namespace eng
