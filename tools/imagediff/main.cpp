// imagediff EXPECTED.png ACTUAL.png [--channel N] [--pixels FRACTION]
// Exits 0 when the images have the same size and at most FRACTION of their pixels (default
// 0.002) differ by more than N (default 24) in any channel; otherwise prints what differs.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/NumberText.h"
#include "engine/render/PixelImage.h"

// Works through the checks from cheap to costly: options, loading both images, comparing sizes,
// then counting differing pixels; the first failure ends the run. Status 2 means no comparison
// took place, because of bad usage or an image that did not load, while 1 means the images were
// compared and differ. A caller can so tell a broken setup from a real difference.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: imagediff EXPECTED.png ACTUAL.png [--channel N] [--pixels F]\n");
    return 2;
  }
  int channel = 24;
  double fraction = 0.002;
  // Options come in pairs of name and value, and i + 1 < argc keeps the value in range.
  for (int i = 3; i + 1 < argc; i += 2) {
    std::string opt = argv[i];
    if (opt == "--channel") {
      // A value that does not parse leaves the default in place.
      channel = eng::ParseInt(argv[i + 1]).value_or(channel);
    } else if (opt == "--pixels") {
      fraction = eng::ParseFloat(argv[i + 1]).value_or(static_cast<float>(fraction));
    } else {
      std::fprintf(stderr, "imagediff: unknown option %s\n", opt.c_str());
      return 2;
    }
  }
  std::string error;
  auto expected = eng::LoadImage(argv[1], &error);
  if (!expected) {
    std::fprintf(stderr, "imagediff: %s\n", error.c_str());
    return 2;
  }
  auto actual = eng::LoadImage(argv[2], &error);
  if (!actual) {
    std::fprintf(stderr, "imagediff: %s\n", error.c_str());
    return 2;
  }
  if (expected->width != actual->width || expected->height != actual->height) {
    std::fprintf(stderr, "imagediff: %s is %dx%d but %s is %dx%d\n", argv[1], expected->width,
                 expected->height, argv[2], actual->width, actual->height);
    return 1;
  }
  long differing = 0;
  for (size_t i = 0; i < expected->pixels.size(); ++i) {
    const auto& a = expected->pixels[i];
    const auto& b = actual->pixels[i];
    if (std::abs(a.r - b.r) > channel || std::abs(a.g - b.g) > channel ||
        std::abs(a.b - b.b) > channel || std::abs(a.a - b.a) > channel)
      ++differing;
  }
  double share = static_cast<double>(differing) / static_cast<double>(expected->pixels.size());
  // The limit itself still passes: of 10000 pixels the default allows 20 to differ, and 21 fail.
  if (share > fraction) {
    std::fprintf(stderr, "imagediff: %ld pixels (%.3f%%) differ between %s and %s\n", differing,
                 share * 100, argv[1], argv[2]);
    return 1;
  }
  return 0;
}
