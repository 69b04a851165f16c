// What objects with nothing to do cost: a headless frame of level 1-1 as it is, against the same
// level with a hundred times its fruit (every piece copied 99 more times, 6,600 in all), spread
// along the level or piled around the pieces that are there; and a level full of snails far out
// of view, asleep until the player comes near. The hero stands fed at the start, so each frame is
// a steady one. Goals: the crowded frames within 2× the plain one; 20,000 sleeping snails within
// one 16.7 ms frame, and each at most 4 KB of heap.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Registry.h"
#include "engine/Runtime.h"
#include "engine/core/World.h"
#include "engine/data/TiledLevelLoader.h"
#include "engine/physics/Physics2D.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"

namespace {

enum class Crowd { None, Spread, Clustered };

// A small deterministic generator: the same layout in every run.
struct Lcg {
  std::uint32_t state = 12345;
  float Next() {  // [0, 1)
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
};

std::unique_ptr<eng::Runtime> StartLevel(benchmark::State& state, const std::string& level) {
  app::RegisterAllComponents();
  auto runtime = std::make_unique<eng::Runtime>();
  runtime->builder().SetMapLoader(eng::BuildTiledLevel);
  eng::RuntimeOptions options;
  options.headless = true;
  options.dataDir = (std::filesystem::temp_directory_path() / "tidelark-bench-crowd").string();
  std::filesystem::remove_all(options.dataDir);
  game::SaveData::ResetForTests();
  game::ResetRunState();
  std::string error;
  if (!runtime->Init(options, &error) || !runtime->world().LoadSceneNow(level, &error)) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  return runtime;
}

// Copies every object tagged `tag` `copies` more times, spread over the x range those objects
// span, or within half a unit of the original.
int Multiply(eng::World& world, const std::string& tag, int copies, Crowd crowd) {
  std::vector<eng::GameObject*> originals;
  world.FindAllWithTag(tag, originals);
  if (originals.empty()) return 0;
  float minX = originals[0]->position().x;
  float maxX = minX;
  for (auto* o : originals) {
    minX = std::min(minX, o->position().x);
    maxX = std::max(maxX, o->position().x);
  }
  Lcg random;
  int made = 0;
  for (auto* o : originals)
    for (int i = 0; i < copies; ++i) {
      eng::Vec2 p = o->position();
      if (crowd == Crowd::Spread)
        p.x = minX + (maxX - minX) * random.Next();
      else
        p = p + eng::Vec2{random.Next() - 0.5f, random.Next() - 0.5f};
      if (world.Instantiate(o, p)) ++made;
    }
  return made;
}

// The allocator's own figure of the heap handed out: small blocks and the mapped large ones.
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void Steady(eng::Runtime& runtime, int frames) {
  for (int i = 0; i < frames; ++i) {
    game::Run().vitalityCount = 11;
    runtime.Step();
  }
}

void BM_FrameLevel1_1WithFruit(benchmark::State& state) {
  const auto crowd = static_cast<Crowd>(state.range(0));
  auto runtime = StartLevel(state, "1-1");
  if (!runtime) return;
  int made = crowd == Crowd::None ? 0 : Multiply(runtime->world(), "Fruit", 99, crowd);
  Steady(*runtime, 180);  // past the first starts
  for (auto _ : state) {
    game::Run().vitalityCount = 11;
    runtime->Step();
  }
  state.counters["copies"] = made;
  state.counters["objects"] = static_cast<double>(runtime->world().objects().size());
  state.SetLabel(crowd == Crowd::None ? "plain" : crowd == Crowd::Spread ? "spread" : "clustered");
}
BENCHMARK(BM_FrameLevel1_1WithFruit)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// N snails copied from the level's first one to far beyond its end, where no camera comes: the
// frame they cost asleep, and the heap they hold (the allocator's figure before and after).
void BM_FrameWithSleepingSnails(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto runtime = StartLevel(state, "1-1");
  if (!runtime) return;
  eng::World& world = runtime->world();
  eng::GameObject* snail = nullptr;
  for (auto& o : world.objects())
    if (o->sourceTemplate() == "enemies/Snail") {
      snail = o.get();
      break;
    }
  if (!snail) {
    state.SkipWithError("1-1 has no snail to copy");
    return;
  }
  Steady(*runtime, 60);
  const std::size_t heapBefore = HeapInUse();
  // In rows far to the right, out of view, each row on a floor of its own.
  const eng::Vec2 origin = snail->position() + eng::Vec2{1000, 0};
  constexpr int kPerRow = 500;
  for (int row = 0; row * kPerRow < count; ++row) {
    eng::GameObject* floor = world.CreateObject("Floor");
    floor->setTag("Ground");
    floor->setLayer(std::max(world.NameToLayer("Ground"), 0));
    floor->setPosition(origin + eng::Vec2{kPerRow, -static_cast<float>(row) * 4 - 0.6f});
    floor->Add<eng::BoxCollider>()->setSize({kPerRow * 2 + 4, 0.5f});
  }
  for (int i = 0; i < count; ++i)
    world.Instantiate(snail, origin + eng::Vec2{static_cast<float>(i % kPerRow) * 2,
                                                -static_cast<float>(i / kPerRow) * 4});
  Steady(*runtime, 2);
  const std::size_t heapAfter = HeapInUse();
  for (auto _ : state) {
    game::Run().vitalityCount = 11;
    runtime->Step();
  }
  state.counters["bytes_per_enemy"] =
      static_cast<double>(heapAfter - heapBefore) / static_cast<double>(count);
}
BENCHMARK(BM_FrameWithSleepingSnails)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
