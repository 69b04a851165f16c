/*
 * Moves images between files and memory through SDL surfaces, with pixels held as tightly packed
 * RGBA. Both functions report failure by their return value and fill the error text only if the
 * caller passed a string for it.
 */
#include "engine/render/PixelImage.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>

namespace eng {

static_assert(sizeof(Rgba8) == 4, "pixels are handed to SDL as packed RGBA bytes");

std::optional<PixelImage> LoadImage(const std::string& path, std::string* error) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) {
    if (error) *error = "cannot load image '" + path + "': " + IMG_GetError();
    return std::nullopt;
  }
  // Converting to one format lets the copy below ignore what the file held. RGBA32 names the byte
  // order r, g, b, a on any machine, which matches Rgba8.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    if (error) *error = "cannot convert image '" + path + "': " + SDL_GetError();
    return std::nullopt;
  }
  PixelImage image(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  // Copied row by row because a surface may pad its rows: pitch can be larger than w * 4.
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(&image.At(0, y), static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                std::size_t(rgba->w) * 4);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return image;
}

bool SavePng(const std::string& path, const PixelImage& image, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "cannot save image '" + path + "': " + why;
    return false;
  };
  // The size check keeps SDL from reading past the vector when width and height were changed
  // without it.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != std::size_t(image.width) * image.height)
    return fail("the image has no pixels");
  // SDL only reads the pixels; the cast is for its C signature.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba8*>(image.pixels.data()), image.width,
                                         image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return fail(SDL_GetError());
  // The target is replaced only after the whole file is written, so a failed save leaves an
  // earlier image there untouched.
  std::string temporary = path + ".tmp";
  int saved = IMG_SavePNG(surface, temporary.c_str());
  SDL_FreeSurface(surface);
  if (saved != 0) {
    std::remove(temporary.c_str());
    return fail(IMG_GetError());
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return fail("cannot move the finished file into place");
  }
  return true;
}

}  // namespace eng
