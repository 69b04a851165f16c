// Feeds arbitrary bytes to the preferences reader as prefs.json. Loading must never crash, and
// whatever it keeps must come back the same after a save and a fresh load (the keys that read
// well survive; nothing turns into another value or type).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Preferences.h"

namespace {

// Keys the game uses, and two that the seeds use.
const char* const kKeys[] = {"IsTouchWork",   "buttonDefault", "jumpPosX",    "jumpPosY",
                             "shootPosX",     "shootPosY",     "dirRightX",   "dirRightY",
                             "dirLeftX",      "dirLeftY",      "sliderValue", "adNo",
                             "vitalityCount", "IsAdsShow",     "AdsPriority", "RatePriority",
                             "AdSequence",    "IsAppRated",    "a",           "b"};

const std::string& Folder() {
  static const std::string folder = [] {
    // Memory-backed where there is one: every save syncs the file and the folder.
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    auto dir = base / ("tidelark-prefs-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& folder = Folder();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    std::filesystem::remove(entry.path(), ec);
  if (!eng::WriteFileAtomic(folder + "/prefs.json", std::span(data, size))) return 0;

  eng::LogCapture quiet;  // broken inputs log; that is expected
  eng::Preferences first(folder);
  first.SetInt("fuzzMarker", 1);  // makes the save write even when nothing was bad
  if (!first.Save()) __builtin_trap();
  eng::Preferences second(folder);
  for (const char* key : kKeys) {
    if (first.HasKey(key) != second.HasKey(key)) __builtin_trap();
    if (first.GetInt(key, 7) != second.GetInt(key, 7)) __builtin_trap();
    float a = first.GetFloat(key, 7);
    float b = second.GetFloat(key, 7);
    if (!(a == b)) __builtin_trap();  // a NaN would fail here too: none may be stored
    if (first.GetString(key, "d") != second.GetString(key, "d")) __builtin_trap();
  }
  if (second.GetInt("fuzzMarker") != 1) __builtin_trap();
  return 0;
}
