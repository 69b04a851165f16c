// Soak: random keys and touches for a long stretch of play, jumping now and then to another
// scene (the menu, the settings, the intro, every shipped level: each
// assets/levels/<stage>-<level>.tmj there is, the bonus stage, the tally, game over, ...), so the
// pause menu, dialogs and buttons all get hit. Under the asan preset any memory or undefined-
// behaviour fault stops the run; here the test also checks that memory stays flat from one visit
// of a scene to the next. CI runs a short stretch; TIDELARK_SOAK_MINUTES=60 runs for an hour.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "app/Registry.h"
#include "engine/Runtime.h"
#include "engine/data/TiledLevelLoader.h"
#include "engine/input/Key.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TIDELARK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TIDELARK_ASAN 1
#endif
#ifdef TIDELARK_ASAN
// From the sanitizer runtime (its header is not installed everywhere).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

namespace fs = std::filesystem;

std::size_t HeapInUse() {
#ifdef TIDELARK_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// Random input, frame by frame: keys held and let go, taps and short drags anywhere on the
// canvas, and every 5000 frames a focus loss and return.
class RandomInput {
 public:
  explicit RandomInput(std::mt19937& random) : random_(random) {}

  void Frame(long frame, eng::InputState& input) {
    using Event = eng::InputEvent;
    for (std::size_t k = 0; k < std::size(kKeys); ++k)
      if (Chance(held_[k] ? 8 : 2)) {
        held_[k] = !held_[k];
        Apply(input, {held_[k] ? Event::Type::KeyDown : Event::Type::KeyUp, Key(k)});
      }
    if (!touching_ && Chance(3)) {
      Apply(input, {Event::Type::PointerDown, eng::Key::None, 0, AnyPoint()});
      touching_ = true;
    } else if (touching_ && Chance(30)) {
      Apply(input, {Event::Type::PointerUp, eng::Key::None, 0, {}});
      touching_ = false;
    } else if (touching_ && Chance(20)) {
      Apply(input, {Event::Type::PointerMove, eng::Key::None, 0, AnyPoint()});
    }
    if (frame % 5000 == 4999) {
      // Losing focus lets go of every key and touch.
      Apply(input, {Event::Type::FocusLost});
      held_.fill(false);
      touching_ = false;
      focusReturns_ = frame + 1;
    } else if (frame == focusReturns_) {
      Apply(input, {Event::Type::FocusGained});
    }
  }

 private:
  static constexpr const char* kKeys[] = {"Left",  "Right", "Space", "F",  "Escape",
                                          "Enter", "A",     "D",     "Up", "Down"};
  static eng::Key Key(std::size_t k) { return eng::KeyFromName(kKeys[k]); }
  bool Chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(random_) < percent; }
  eng::Vec2 AnyPoint() {
    return {float(std::uniform_int_distribution<int>(0, 853)(random_)),
            float(std::uniform_int_distribution<int>(0, 479)(random_))};
  }
  static void Apply(eng::InputState& input, const eng::InputEvent& event) {
    input.Apply(event, eng::InputState::kReplaySource);
  }

  std::mt19937& random_;
  std::array<bool, std::size(kKeys)> held_{};
  bool touching_ = false;
  long focusReturns_ = -1;
};

// The shipped levels, by their maps, in play order: a new level joins the soak by being there.
std::vector<std::string> ShippedLevels() {
  std::vector<std::pair<std::pair<int, int>, std::string>> found;
  const std::regex levelName(R"((\d+)-(\d+))");
  for (const auto& entry : fs::directory_iterator(fs::path(TIDELARK_SOURCE_ASSETS) / "levels")) {
    const std::string stem = entry.path().stem().string();
    std::smatch m;
    if (entry.path().extension() == ".tmj" && std::regex_match(stem, m, levelName))
      found.push_back({{std::stoi(m[1]), std::stoi(m[2])}, stem});
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& [order, name] : found)
    names.push_back(name);
  return names;
}

TEST(Soak, RandomInputAcrossEveryScene) {
  const char* minutesText = std::getenv("TIDELARK_SOAK_MINUTES");
  const double minutes = minutesText ? std::atof(minutesText) : 0;

  app::RegisterAllComponents();
  game::ResetRunState();
  game::SaveData::ResetForTests();
  fs::path folder = fs::temp_directory_path() / ("tidelark-soak-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::mt19937 random(20261224);
  RandomInput input(random);

  eng::Runtime runtime;
  runtime.builder().SetMapLoader(eng::BuildTiledLevel);
  eng::RuntimeOptions options;
  options.headless = true;
  options.dataDir = (folder / "data").string();
  std::string error;
  ASSERT_TRUE(runtime.Init(options, &error)) << error;
  runtime.fallbackScene = "Entry";
  runtime.injectInput = [&](eng::InputState& state) { input.Frame(runtime.frame(), state); };
  std::vector<std::string> scenes;
  for (const char* name : {"Entry", "Settings", "SceneLoader"})
    if (runtime.world().SceneExists(name)) scenes.push_back(name);
  const std::vector<std::string> levels = ShippedLevels();
  ASSERT_GE(levels.size(), 4u) << "no stage levels in " << TIDELARK_SOURCE_ASSETS << "/levels";
  for (const std::string& level : levels) {
    EXPECT_TRUE(runtime.world().SceneExists(level)) << "the game has no scene for " << level;
    scenes.push_back(level);
  }
  for (const char* name : {"BonusStage", "EndScene", "GameOver", "Outro"})
    if (runtime.world().SceneExists(name)) scenes.push_back(name);
  ASSERT_GE(scenes.size(), levels.size() + 4) << "the game's scenes are missing";
  // The short run: every scene once, then about a minute of game time more for the second
  // visits that memory is compared over. The long one runs for the given minutes of wall time
  // (or as many hours of game time, whichever comes first).
  const long frames = minutes > 0 ? long(minutes * 60 * 60 * 60)
                                  : std::max(7200L, long(scenes.size()) * 600 + 3600);
  ASSERT_TRUE(runtime.world().LoadSceneNow("Entry", &error)) << error;

  // Every scene once before memory is measured: first loads fill the caches of art and sound.
  // Then memory is read a second into each visit of a scene.
  std::map<std::string, std::vector<std::size_t>> heapIn;
  std::string measured;
  std::size_t loads = 0;
  long measureAt = -1;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(minutes * 60);
  while (runtime.frame() < frames) {
    long stay = std::uniform_int_distribution<long>(120, 600)(random);
    for (long i = 0; i < stay && runtime.frame() < frames; ++i) {
      runtime.Step();
      if (runtime.frame() == measureAt && runtime.world().sceneName() == measured)
        heapIn[measured].push_back(HeapInUse());
    }
    if (minutes > 0 && std::chrono::steady_clock::now() > deadline) break;
    const std::string& scene =
        loads < scenes.size()
            ? scenes[loads]
            : scenes[std::uniform_int_distribution<std::size_t>(0, scenes.size() - 1)(random)];
    if (loads >= scenes.size()) {
      measureAt = runtime.frame() + 60;
      measured = scene;
    }
    ++loads;
    runtime.world().LoadScene(scene);
  }
  ASSERT_FALSE(runtime.world().sceneName().empty());
  std::printf("soak: %lld frames, %zu scene loads\n", static_cast<long long>(runtime.frame()),
              loads);
  int compared = 0;
  for (const auto& [scene, bytes] : heapIn) {
    if (bytes.size() < 2) continue;
    ++compared;
    const double grown = double(bytes.back()) - double(bytes.front());
    std::printf("soak: %s, heap %+.0f KiB from the first measured visit to the last (%zu)\n",
                scene.c_str(), grown / 1024, bytes.size());
    EXPECT_LT(grown, 4.0 * 1024 * 1024) << "memory in " << scene << " grew by " << grown / 1024
                                        << " KiB over " << bytes.size() << " visits";
  }
  EXPECT_GT(compared, 0) << "no scene was visited twice after the first round";
  runtime.world().Clear();
  game::SaveData::ResetForTests();
  game::ResetRunState();
  fs::remove_all(folder);
}

}  // namespace
