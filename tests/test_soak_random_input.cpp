// Soak: random keys and touches for a long stretch of play, jumping now and then to another
// scene (the menu, the settings, the intro, every stage level, the tally, game over, ...), so the
// pause menu, dialogs and buttons all get hit. Under the asan preset any memory or undefined-
// behaviour fault stops the run; here the test also checks that memory stays flat from one visit
// of a scene to the next. CI runs a short stretch; TIDELARK_SOAK_MINUTES=60 runs an hour.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/Registry.h"
#include "engine/Runtime.h"
#include "engine/data/TiledLevelLoader.h"
#include "game/core/RunState.h"
#include "game/flow/SaveData.h"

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

// A replay of random input: keys held and let go, taps and short drags anywhere on the canvas,
// now and then a focus loss.
std::string RandomInput(long frames, std::mt19937& random) {
  const char* keys[] = {"Left", "Right", "Space", "F", "Escape", "Enter", "A", "D", "Up", "Down"};
  std::vector<bool> held(std::size(keys), false);
  std::string text;
  auto chance = [&](int percent) {
    return std::uniform_int_distribution<int>(0, 99)(random) < percent;
  };
  bool touching = false;
  for (long f = 0; f < frames; ++f) {
    for (std::size_t k = 0; k < std::size(keys); ++k)
      if (chance(held[k] ? 8 : 2)) {
        text += std::to_string(f) + (held[k] ? " up " : " down ") + keys[k] + "\n";
        held[k] = !held[k];
      }
    if (!touching && chance(3)) {
      int x = std::uniform_int_distribution<int>(0, 853)(random);
      int y = std::uniform_int_distribution<int>(0, 479)(random);
      text +=
          std::to_string(f) + " touch down 0 " + std::to_string(x) + " " + std::to_string(y) + "\n";
      touching = true;
    } else if (touching && chance(30)) {
      text += std::to_string(f) + " touch up 0\n";
      touching = false;
    } else if (touching && chance(20)) {
      int x = std::uniform_int_distribution<int>(0, 853)(random);
      int y = std::uniform_int_distribution<int>(0, 479)(random);
      text +=
          std::to_string(f) + " touch move 0 " + std::to_string(x) + " " + std::to_string(y) + "\n";
    }
    if (f % 5000 == 4999) {
      text += std::to_string(f) + " focus lost\n";
      text += std::to_string(f + 1) + " focus gained\n";
      ++f;
      touching = false;
      std::fill(held.begin(), held.end(), false);
    }
  }
  text += std::to_string(frames) + " end\n";
  return text;
}

TEST(Soak, RandomInputAcrossEveryScene) {
  const char* minutesText = std::getenv("TIDELARK_SOAK_MINUTES");
  const double minutes = minutesText ? std::atof(minutesText) : 0;
  // The short run: 2 minutes of game time. The long one runs for the given minutes of wall time.
  const long frames = minutes > 0 ? long(minutes * 60 * 60 * 60) : 7200;

  app::RegisterAllComponents();
  game::ResetRunState();
  game::SaveData::ResetForTests();
  fs::path folder = fs::temp_directory_path() / ("tidelark-soak-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::mt19937 random(20261224);
  const std::string replay = (folder / "input.txt").string();
  std::ofstream(replay) << RandomInput(frames, random);

  eng::Runtime runtime;
  runtime.builder().SetMapLoader(eng::BuildTiledLevel);
  eng::RuntimeOptions options;
  options.headless = true;
  options.dataDir = (folder / "data").string();
  options.inputFile = replay;
  std::string error;
  ASSERT_TRUE(runtime.Init(options, error)) << error;
  runtime.fallbackScene = "Entry";
  std::vector<std::string> scenes;
  for (const char* name : {"Entry", "Settings", "SceneLoader", "1-1", "1-2", "1-3", "1-4",
                           "BonusStage", "EndScene", "GameOver", "Outro"})
    if (runtime.world().SceneExists(name)) scenes.push_back(name);
  ASSERT_GE(scenes.size(), 6u) << "the game's scenes are missing";
  ASSERT_TRUE(runtime.world().LoadSceneNow("Entry", error)) << error;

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
  std::printf("soak: %ld frames, %zu scene loads\n", runtime.frame(), loads);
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
