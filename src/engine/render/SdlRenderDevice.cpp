#include "engine/render/SdlRenderDevice.h"

#include "engine/render/PixelImage.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace eng {
namespace {

// Adding 0.5 before the cast rounds to the nearest byte instead of down: 0.5 becomes 127.5 + 0.5 =
// 128, and 1 becomes 255.5, cut to 255.
Uint8 ToByte(float v) {
  return Uint8(Clamp01(v) * 255.0f + 0.5f);
}

// DrawSprite drops a draw whose position, size or angle is NaN or infinite before SDL sees it; the
// colour is not looked at here.
bool Finite(const SpriteDraw& d) {
  return std::isfinite(d.centre.x) && std::isfinite(d.centre.y) && std::isfinite(d.size.x) &&
         std::isfinite(d.size.y) && std::isfinite(d.angleDegrees);
}

// Which 8×8 blocks of a picture are fully opaque, so that a part of it (a tile, the ground under a
// hill's skyline) can be copied instead of blended. Blocks reaching past the picture's edge count
// only the pixels inside it.
struct OpaqueBlocks {
  static constexpr int kSide = 8;
  int columns = 0;
  int rows = 0;
  std::vector<std::uint8_t> opaque;  // row by row; empty when unknown (nothing counts as opaque)
  bool all = false;

  bool Block(int column, int row) const {
    return !opaque.empty() && opaque[std::size_t(row) * std::size_t(columns) + std::size_t(column)];
  }
  // True when every pixel of columns [x, x + w) in rows [y, y + h) is opaque (a part of a block
  // that is not wholly opaque counts as not opaque).
  bool Rect(int x, int y, int w, int h) const {
    if (all) return true;
    if (opaque.empty() || w <= 0 || h <= 0) return false;
    for (int r = y / kSide; r <= (y + h - 1) / kSide; ++r)
      for (int c = x / kSide; c <= (x + w - 1) / kSide; ++c)
        if (r >= rows || c >= columns || !Block(c, r)) return false;
    return true;
  }
  // The first row from which rows down to y + h are opaque across [x, x + w); y + h when the
  // lowest row is not.
  int OpaqueFrom(int x, int y, int w, int h) const {
    int from = y + h;
    for (int r = (y + h - 1) / kSide; r >= y / kSide; --r) {
      if (!Rect(x, r * kSide, w, kSide)) break;
      from = std::max(y, r * kSide);
    }
    return from;
  }
};

OpaqueBlocks FindOpaqueBlocks(SDL_Surface* surface) {
  OpaqueBlocks blocks;
  if (SDL_HasColorKey(surface)) return blocks;
  if (!SDL_ISPIXELFORMAT_ALPHA(surface->format->format) && !surface->format->palette) {
    blocks.all = true;
    return blocks;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return blocks;
  blocks.columns = (rgba->w + OpaqueBlocks::kSide - 1) / OpaqueBlocks::kSide;
  blocks.rows = (rgba->h + OpaqueBlocks::kSide - 1) / OpaqueBlocks::kSide;
  blocks.opaque.assign(std::size_t(blocks.columns) * std::size_t(blocks.rows), 1);
  bool all = true;
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x)
      if (row[x * 4 + 3] != 255) {
        blocks.opaque[std::size_t(y / OpaqueBlocks::kSide) * std::size_t(blocks.columns) +
                      std::size_t(x / OpaqueBlocks::kSide)] = 0;
        all = false;
      }
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  blocks.all = all;
  if (all) blocks.opaque.clear();
  return blocks;
}

// The pixel format of every texture on the software renderer: with one colour layout throughout,
// SDL's blitters take their fast paths.
constexpr Uint32 kSoftwareFormat = SDL_PIXELFORMAT_ARGB8888;

// The software renderer's canvas: every texture is blended into it and it is copied to the
// window each frame, and SDL's blitters are only fast between formats that agree. The window's own
// format when it has the textures' colour layout (X11 and the offscreen driver use XRGB), so that
// the copy to the window is a plain copy or stretch; else the textures' format.
Uint32 CanvasFormat(SDL_Window* window) {
  Uint32 format = SDL_GetWindowPixelFormat(window);
  return format == SDL_PIXELFORMAT_RGB888 ? format : kSoftwareFormat;
}

// The surface enlarged `scale` times with nearest sampling, in kSoftwareFormat; null on failure.
SDL_Surface* Enlarged(SDL_Surface* surface, int scale) {
  SDL_Surface* same = SDL_ConvertSurfaceFormat(surface, kSoftwareFormat, 0);
  if (!same) return nullptr;
  SDL_Surface* big =
      SDL_CreateRGBSurfaceWithFormat(0, same->w * scale, same->h * scale, 32, kSoftwareFormat);
  if (big) {
    SDL_SetSurfaceBlendMode(same, SDL_BLENDMODE_NONE);
    if (SDL_BlitScaled(same, nullptr, big, nullptr) != 0) {
      SDL_FreeSurface(big);
      big = nullptr;
    }
  }
  SDL_FreeSurface(same);
  return big;
}

}  // namespace

struct SdlRenderDevice::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* canvas = nullptr;       // null only where the renderer has no render targets
  std::vector<SDL_Texture*> textures;  // index = id - 1
  std::vector<PixelSize> sizes;
  std::vector<OpaqueBlocks> opaque;
  std::vector<bool> blending;  // the blend mode each texture is set to now
  std::unordered_map<std::string, TextureId> byPath;
  ScaleMode mode = ScaleMode::IntegerWhenFits;
  bool integerScale = false;
  bool inFrame = false;
  // Art is drawn at 2× on the canvas. The software renderer stretches every copy pixel by pixel
  // through its slowest blitters, so there textures are kept at the canvas's scale and most
  // copies are plain same-size blits; GPU renderers stretch for free and keep the art as it is.
  int artScale = 1;

  // Textures go before the renderer that made them, and the renderer before its window. Each
  // pointer may still be null, because Create drops a half-built Impl when a step fails. The last
  // call pairs with the SDL_InitSubSystem in Create.
  ~Impl() {
    for (SDL_Texture* t : textures)
      SDL_DestroyTexture(t);
    if (canvas) SDL_DestroyTexture(canvas);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  PixelSize OutputSize() const {
    PixelSize out;
    SDL_GetRendererOutputSize(renderer, &out.width, &out.height);
    return out;
  }

  // SDL's integer scaling would crop a window smaller than the canvas, so it is only switched on
  // while the canvas fits at least once.
  void UpdateScaling() {
    PixelSize out = OutputSize();
    // This must stay the same test as in ComputeLetterbox, or pointer positions would no longer
    // match what is on screen.
    bool wantInteger = mode == ScaleMode::IntegerWhenFits && out.width >= kCanvasWidth &&
                       out.height >= kCanvasHeight;
    if (wantInteger != integerScale) {
      integerScale = wantInteger;
      SDL_RenderSetIntegerScale(renderer, wantInteger ? SDL_TRUE : SDL_FALSE);
    }
  }

  // A texture of the surface, enlarged by artScale.
  SDL_Texture* Make(SDL_Surface* surface) {
    if (artScale == 1) return SDL_CreateTextureFromSurface(renderer, surface);
    SDL_Surface* big = Enlarged(surface, artScale);
    if (!big) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, big);
    SDL_FreeSurface(big);
    return texture;
  }

  TextureId Add(SDL_Texture* texture, PixelSize size, OpaqueBlocks isOpaque) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    textures.push_back(texture);
    sizes.push_back(size);
    opaque.push_back(std::move(isOpaque));
    blending.push_back(true);
    return TextureId(textures.size());
  }

  // An opaque picture drawn without fading is copied rather than blended: the same pixels, and
  // much cheaper for the software renderer.
  void SetBlending(TextureId id, bool blend) {
    // The remembered mode saves an SDL call when nothing changes. The id is used unchecked, so the
    // caller must have tested its range, as DrawSprite does.
    if (blending[id - 1] == blend) return;
    blending[id - 1] = blend;
    SDL_SetTextureBlendMode(textures[id - 1], blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  }
};

std::unique_ptr<SdlRenderDevice> SdlRenderDevice::Create(const WindowSettings& settings,
                                                         std::string* error) {
  auto fail = [&](const std::string& what) -> std::unique_ptr<SdlRenderDevice> {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start SDL video");
  auto impl = std::make_unique<Impl>();
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // SDL turns its command batching off whenever a render driver is named (SDL_RENDER_DRIVER), in
  // case the program calls the graphics API itself; this one never does, so it always batches.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  // Otherwise SDL shows the software renderer's frames through a window-sized OpenGL texture when
  // it can: uploading and drawing that texture cost a software OpenGL (Mesa's llvmpipe) five
  // times what the whole frame costs the software renderer, and a machine that has a GPU uses
  // the GPU renderer instead. Only where the video driver has a framebuffer of its own (X11, the
  // offscreen driver); elsewhere (Wayland, Android) the texture is the only way to show the
  // frames. The environment variable still decides when it is set.
  const char* video = SDL_GetCurrentVideoDriver();
  const bool ownFramebuffer =
      video && (SDL_strcmp(video, "x11") == 0 || SDL_strcmp(video, "offscreen") == 0);
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool softwareAsked =
      settings.software || (driver && SDL_strcasecmp(driver, "software") == 0);
  if (settings.software || (softwareAsked && ownFramebuffer))
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  IMG_Init(IMG_INIT_PNG);

  Uint32 windowFlags = SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.resizable) windowFlags |= SDL_WINDOW_RESIZABLE;
  if (settings.fullscreen) windowFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  impl->window =
      SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       settings.width, settings.height, windowFlags);
  if (!impl->window) return fail("cannot open the game window");
  SDL_SetWindowMinimumSize(impl->window, kCanvasWidth / 2, kCanvasHeight / 2);

  Uint32 vsync = settings.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  if (!settings.software) {
    impl->renderer = SDL_CreateRenderer(
        impl->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsync);
  }
  if (!impl->renderer) {
    if (ownFramebuffer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!impl->renderer) return fail("cannot create a renderer for the game window");

  SDL_RendererInfo info{};
  bool software =
      SDL_GetRendererInfo(impl->renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  if (software) impl->artScale = 2;
  SDL_RenderSetLogicalSize(impl->renderer, kCanvasWidth, kCanvasHeight);
  impl->UpdateScaling();
  if (SDL_RenderTargetSupported(impl->renderer)) {
    // A GPU renderer's canvas takes the renderer's own first format, which it stores as it is.
    Uint32 format = software                       ? CanvasFormat(impl->window)
                    : info.num_texture_formats > 0 ? info.texture_formats[0]
                                                   : Uint32(SDL_PIXELFORMAT_ARGB8888);
    impl->canvas = SDL_CreateTexture(impl->renderer, format, SDL_TEXTUREACCESS_TARGET, kCanvasWidth,
                                     kCanvasHeight);
    if (impl->canvas) {
      SDL_SetTextureScaleMode(impl->canvas, SDL_ScaleModeNearest);
      // The canvas is opaque: it is copied to the window, not blended.
      SDL_SetTextureBlendMode(impl->canvas, SDL_BLENDMODE_NONE);
    }
  }
  return std::make_unique<SdlRenderDevice>(Key{}, std::move(impl));
}

SdlRenderDevice::SdlRenderDevice(Key, std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr can only delete Impl where the type is complete.
SdlRenderDevice::~SdlRenderDevice() = default;

TextureId SdlRenderDevice::LoadTexture(const std::string& path, std::string* error) {
  if (auto it = impl_->byPath.find(path); it != impl_->byPath.end()) return it->second;
  SDL_Surface* surface = IMG_Load(path.c_str());
  if (!surface) {
    if (error) *error = "cannot load texture '" + path + "': " + IMG_GetError();
    return kNoTexture;
  }
  SDL_Texture* texture = impl_->Make(surface);
  PixelSize size{surface->w, surface->h};
  OpaqueBlocks opaque = FindOpaqueBlocks(surface);
  SDL_FreeSurface(surface);
  if (!texture) {
    if (error) *error = "cannot make a texture of '" + path + "': " + SDL_GetError();
    return kNoTexture;
  }
  TextureId id = impl_->Add(texture, size, std::move(opaque));
  impl_->byPath.emplace(path, id);
  return id;
}

TextureId SdlRenderDevice::CreateTexture(int width, int height, const std::uint8_t* rgba) {
  if (width <= 0 || height <= 0 || !rgba) return kNoTexture;
  // SDL only reads the pixels here; the cast is for its C signature.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(rgba), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return kNoTexture;
  SDL_Texture* texture = impl_->Make(surface);
  OpaqueBlocks opaque = FindOpaqueBlocks(surface);
  SDL_FreeSurface(surface);
  if (!texture) return kNoTexture;
  return impl_->Add(texture, {width, height}, std::move(opaque));
}

bool SdlRenderDevice::TextureOpaque(TextureId texture) const {
  return texture != kNoTexture && texture <= impl_->opaque.size() && impl_->opaque[texture - 1].all;
}

PixelSize SdlRenderDevice::TextureSize(TextureId texture) const {
  if (texture == kNoTexture || texture > impl_->sizes.size()) return {};
  return impl_->sizes[texture - 1];
}

void SdlRenderDevice::BeginFrame(Color clear, bool covered) {
  stats_ = {};
  impl_->inFrame = true;
  impl_->UpdateScaling();
  SDL_Renderer* r = impl_->renderer;
  if (impl_->canvas) {
    SDL_SetRenderTarget(r, impl_->canvas);
    if (!covered) {
      SDL_SetRenderDrawColor(r, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), 255);
      SDL_RenderClear(r);
    }
  } else {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    if (!covered) {
      SDL_SetRenderDrawColor(r, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), 255);
      SDL_Rect all{0, 0, kCanvasWidth, kCanvasHeight};
      SDL_RenderFillRect(r, &all);
    }
  }
}

void SdlRenderDevice::DrawSprite(const SpriteDraw& d) {
  if (d.texture == kNoTexture || d.texture > impl_->textures.size()) return;
  if (d.color.a <= 0 || !Finite(d)) return;
  SDL_Texture* texture = impl_->textures[d.texture - 1];
  SDL_SetTextureColorMod(texture, ToByte(d.color.r), ToByte(d.color.g), ToByte(d.color.b));
  SDL_SetTextureAlphaMod(texture, ToByte(d.color.a));
  float w = std::fabs(d.size.x);
  float h = std::fabs(d.size.y);
  const int k = impl_->artScale;
  SDL_Rect src{d.source.x * k, d.source.y * k, d.source.w * k, d.source.h * k};
  SDL_FRect dst{d.centre.x - w * 0.5f, d.centre.y - h * 0.5f, w, h};
  int flip = SDL_FLIP_NONE;
  if (d.flipX != (d.size.x < 0)) flip |= SDL_FLIP_HORIZONTAL;
  if (d.flipY != (d.size.y < 0)) flip |= SDL_FLIP_VERTICAL;
  const OpaqueBlocks& blocks = impl_->opaque[d.texture - 1];
  const bool fading = ToByte(d.color.a) < 255;
  // Blending an opaque pixel gives the pixel itself, so what is opaque is copied: a whole part
  // (a ground tile), or, for a picture drawn pixel for pixel and upright, the opaque rows under
  // its transparent top (a hill below its skyline) after the top is blended.
  if (!fading && !blocks.all && d.angleDegrees == 0 && !(flip & SDL_FLIP_VERTICAL) &&
      float(src.h) == h && std::floor(dst.y) == dst.y) {
    int from = blocks.OpaqueFrom(d.source.x, d.source.y, d.source.w, d.source.h);
    int end = d.source.y + d.source.h;
    if (from > d.source.y && from < end) {
      float topRows = float((from - d.source.y) * k);
      SDL_Rect topSrc{src.x, src.y, src.w, (from - d.source.y) * k};
      SDL_FRect topDst{dst.x, dst.y, dst.w, topRows};
      impl_->SetBlending(d.texture, true);
      SDL_RenderCopyExF(impl_->renderer, texture, &topSrc, &topDst, 0, nullptr,
                        SDL_RendererFlip(flip));
      src.y += topSrc.h;
      src.h -= topSrc.h;
      dst.y += topRows;
      dst.h -= topRows;
      impl_->SetBlending(d.texture, false);
      SDL_RenderCopyExF(impl_->renderer, texture, &src, &dst, 0, nullptr, SDL_RendererFlip(flip));
      ++stats_.sprites;
      return;
    }
  }
  impl_->SetBlending(d.texture,
                     fading || !blocks.Rect(d.source.x, d.source.y, d.source.w, d.source.h));
  SDL_RenderCopyExF(impl_->renderer, texture, &src, &dst, d.angleDegrees, nullptr,
                    SDL_RendererFlip(flip));
  ++stats_.sprites;
}

void SdlRenderDevice::FillRect(const CanvasRect& rect, Color color) {
  if (color.a <= 0) return;
  SDL_Renderer* r = impl_->renderer;
  // The renderer's draw blend mode is separate from the textures' modes; without blending, a
  // translucent rectangle would overwrite what lies beneath it.
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(r, ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a));
  SDL_FRect f{rect.x, rect.y, rect.w, rect.h};
  SDL_RenderFillRectF(r, &f);
  ++stats_.rects;
}

void SdlRenderDevice::EndFrame() {
  SDL_Renderer* r = impl_->renderer;
  if (impl_->canvas) {
    SDL_SetRenderTarget(r, nullptr);
    // The bars are cleared; a window the canvas fills to the edge (a whole multiple of it, the
    // default) is left as it is, since the copy overwrites every pixel of it anyway.
    PixelSize out = impl_->OutputSize();
    Letterbox box = ComputeLetterbox(out.width, out.height, impl_->mode);
    if (box.x != 0 || box.y != 0 || box.width != float(out.width) ||
        box.height != float(out.height)) {
      SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
      SDL_RenderClear(r);
    }
    SDL_RenderCopy(r, impl_->canvas, nullptr, nullptr);
  }
  SDL_RenderPresent(r);
  impl_->inFrame = false;
  ++framesPresented_;
}

bool SdlRenderDevice::SaveScreenshot(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "cannot save screenshot '" + path + "': " + why;
    return false;
  };
  SDL_Renderer* r = impl_->renderer;
  PixelImage image(kCanvasWidth, kCanvasHeight);
  if (impl_->canvas) {
    // The canvas texture keeps its content after EndFrame, so it can be read both during a frame
    // and between frames.
    SDL_SetRenderTarget(r, impl_->canvas);
    int read = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(),
                                    kCanvasWidth * 4);
    // Inside a frame the canvas has to remain the target for the draws still to come. The target
    // is put back before the result is tested, so a failed read leaves it right too.
    if (!impl_->inFrame) SDL_SetRenderTarget(r, nullptr);
    if (read != 0) return fail(SDL_GetError());
  } else {
    // No canvas texture: read the window and sample the letterboxed canvas back to 854×480.
    PixelSize out = impl_->OutputSize();
    std::vector<std::uint8_t> window(std::size_t(out.width) * out.height * 4);
    if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, window.data(), out.width * 4) != 0)
      return fail(SDL_GetError());
    Letterbox box = ComputeLetterbox(out.width, out.height, impl_->mode);
    for (int y = 0; y < kCanvasHeight; ++y) {
      for (int x = 0; x < kCanvasWidth; ++x) {
        // The half aims at the middle of the canvas pixel: with scale 2 and the canvas starting at
        // window x = 106, canvas x = 0 samples 107. The clamps keep the index inside the buffer.
        Vec2 w = box.CanvasToWindow({x + 0.5f, y + 0.5f});
        int wx = std::clamp(int(w.x), 0, out.width - 1);
        int wy = std::clamp(int(w.y), 0, out.height - 1);
        std::memcpy(&image.At(x, y), &window[(std::size_t(wy) * out.width + wx) * 4], 4);
      }
    }
  }
  return SavePng(path, image, error);
}

Vec2 SdlRenderDevice::WindowToCanvas(Vec2 windowPosition) const {
  // Pointer positions come in window units, the letterbox is in output pixels (they differ on
  // high-density screens).
  PixelSize window = WindowSize();
  PixelSize out = impl_->OutputSize();
  // With a window 854 units wide and an output of 1708 pixels the density is 2: pointer x = 427
  // becomes 854, and the letterbox scale of 2 brings it back to canvas x = 427. A window of zero
  // size uses 1 to avoid dividing by zero.
  Vec2 density = {window.width > 0 ? float(out.width) / window.width : 1.0f,
                  window.height > 0 ? float(out.height) / window.height : 1.0f};
  Letterbox box = ComputeLetterbox(out.width, out.height, impl_->mode);
  return box.WindowToCanvas({windowPosition.x * density.x, windowPosition.y * density.y});
}

PixelSize SdlRenderDevice::WindowSize() const {
  PixelSize size;
  SDL_GetWindowSize(impl_->window, &size.width, &size.height);
  return size;
}

void SdlRenderDevice::SetScaleMode(ScaleMode mode) {
  impl_->mode = mode;
  impl_->UpdateScaling();
}

void SdlRenderDevice::SetFullscreen(bool on) {
  // On failure the remembered state is left alone, so IsFullscreen keeps telling what the window
  // really does.
  if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    SDL_LogInfo(SDL_LOG_CATEGORY_VIDEO, "Fullscreen not switched: %s", SDL_GetError());
    return;
  }
  fullscreen_ = on;
  impl_->UpdateScaling();
}

void SdlRenderDevice::SetWindowSize(PixelSize size) {
  // The size is in window units, and the scaling follows at the next BeginFrame.
  SDL_SetWindowSize(impl_->window, size.width, size.height);
}

std::uint32_t SdlRenderDevice::WindowId() const {
  return SDL_GetWindowID(impl_->window);
}

std::string SdlRenderDevice::RendererName() const {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(impl_->renderer, &info) != 0 || !info.name) return "unknown";
  return info.name;
}

}  // namespace eng
