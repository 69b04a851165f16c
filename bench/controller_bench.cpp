// Cost of one Controller2D::Move on a level of 200 colliders (ground tiles, steps, slopes and
// one-way platforms), and the heap allocations it makes per call, which should be none.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "game/core/Controller2D.h"

// Every heap allocation of the process (operator new and malloc), counted by the global
// overrides that this benchmark binary carries in physics_bench.cpp.
long long BenchAllocationCount();

namespace {

using eng::Vec2;

struct BenchLevel {
  eng::PhysicsSystem physics;
  eng::World world;
  game::Controller2D* mover = nullptr;
  static constexpr int kTiles = 150;

  BenchLevel() {
    eng::Time::Reset();
    world.AddSystem(&physics);
    int ground = world.AddLayer("Ground");
    world.AddLayer("Player");
    auto box = [&](Vec2 center, Vec2 size, const char* tag) {
      auto* o = world.CreateObject("Box");
      o->setLayer(ground);
      o->setTag(tag);
      o->setPosition(center);
      o->Add<eng::BoxCollider>()->setSize(size);
    };
    // 150 ground tiles, 25 one-way platforms above them, 25 slopes: 200 colliders.
    for (int i = 0; i < kTiles; ++i)
      box({i + 0.5f, -0.5f}, {1, 1}, "Ground");
    for (int i = 0; i < 25; ++i)
      box({i * 6 + 3.0f, 0.8f}, {1.5f, 0.1f}, "Platform");
    for (int i = 0; i < 25; ++i) {
      auto* o = world.CreateObject("Slope");
      o->setLayer(ground);
      auto poly = std::make_shared<eng::PolygonCollider>();
      float x = i * 6 + 1.0f;
      poly->points = {{x, 0}, {x + 0.6f, 0}, {x + 0.6f, 0.15f}};
      o->AttachComponent(poly, "PolygonCollider");
    }
    auto* o = world.CreateObject("Mover");
    o->setLayer(world.NameToLayer("Player"));
    o->setPosition({1, 0.2f});
    o->Add<eng::BoxCollider>()->setSize({0.2f, 0.4f});
    mover = o->Add<game::Controller2D>();
    mover->collisionMask.value = world.GetMask({"Ground"});
    world.Frame();  // starts the controller
  }
};

// A walk with gravity, turning at the level's ends: the rays meet ground, slopes and platforms.
void ControllerMove(benchmark::State& state) {
  // One level for every run: the physics world's buffers grow a few times (about three
  // allocations) on the first walk over a fresh level, and the steady state is what counts.
  static BenchLevel level;
  float direction = 1;
  long long allocations = 0;
  for (auto _ : state) {
    float x = level.mover->gameObject().position().x;
    if (x > BenchLevel::kTiles - 2) direction = -1;
    if (x < 1) direction = 1;
    long long before = BenchAllocationCount();
    level.mover->Move(game::Vec3{direction * 1.5f / 60, -0.004f}, false);
    allocations += BenchAllocationCount() - before;
    benchmark::DoNotOptimize(level.mover->collisions);
  }
  state.counters["allocs_per_move"] =
      benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
  state.counters["colliders"] = 200;
}
BENCHMARK(ControllerMove);

}  // namespace
