// The engine's own share of a frame: 500 live objects with behaviours, bodies and colliders,
// against the physics step of the same world; and heap allocations per steady frame.
#include <benchmark/benchmark.h>

#include <cmath>

#include <filesystem>
#include <string>

#include "BenchLevel.h"
#include "engine/Runtime.h"
#include "engine/physics/Physics2D.h"

long long BenchAllocationCount();

namespace {

class Drifter : public eng::Behaviour {
 public:
  float phase = 0;
  void Update() override {
    phase += eng::Time::deltaTime();
    eng::GameObject& o = gameObject();
    o.setPosition(o.position() + eng::Vec2{std::sin(phase) * 0.01f, 0});
  }
};

struct Scene500 {
  eng::PhysicsSystem physics;
  eng::World world;
  Scene500() {
    eng::Time::Reset();
    world.AddSystem(&physics);
    for (int i = 0; i < 500; ++i) {
      eng::GameObject* o = world.CreateObject("Object");
      o->setPosition({static_cast<float>(i % 50) * 0.5f, static_cast<float>(i / 50) * 0.6f});
      o->Add<Drifter>()->phase = static_cast<float>(i);
      if (i % 3 == 0) o->Add<eng::Rigidbody>()->setType(eng::BodyType::Kinematic);
      auto* box = o->Add<eng::BoxCollider>();
      box->setSize({0.3f, 0.3f});
      box->setTrigger(i % 5 == 0);
    }
    for (int i = 0; i < 120; ++i)
      world.Frame();  // settle: starts done, buffers grown
  }
};

void BM_Frame500Objects(benchmark::State& state) {
  Scene500 scene;
  long long before = BenchAllocationCount();
  long long frames = 0;
  for (auto _ : state) {
    scene.world.Frame();
    ++frames;
  }
  state.counters["allocs/frame"] =
      static_cast<double>(BenchAllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_Frame500Objects);

// Only the Box2D step of the same world, for comparison.
void BM_PhysicsStepOf500Objects(benchmark::State& state) {
  Scene500 scene;
  for (auto _ : state)
    scene.physics.world().Step(eng::Time::kFixedStep);
}
BENCHMARK(BM_PhysicsStepOf500Objects);

}  // namespace

namespace {

// A whole headless frame of the real game in level 1-1: input, UI, world, drawing (headless).
void BM_GameFrameLevel1_1(benchmark::State& state) {
  eng::Runtime runtime;
  eng::RuntimeOptions options;
  options.dataDir = (std::filesystem::temp_directory_path() / "tidelark-bench").string();
  if (!bench::StartLevel(state, runtime, options, "1-1")) return;
  // The player stands fed at the start: a steady frame, no death and restart in the loop.
  for (int i = 0; i < 180; ++i)
    runtime.Step();  // past the first starts
  bench::MeasureFedFrames(state, runtime);
}
BENCHMARK(BM_GameFrameLevel1_1);

}  // namespace
