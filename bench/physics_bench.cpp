// The physics world alone: a level-sized world of 500 bodies (static ground, a settled pile of
// dynamic boxes and balls, kinematic movers sweeping through item triggers) stepped at 0.02 s,
// plus the queries game code runs every frame. Each benchmark reports heap allocations per
// iteration, counted by the global operator new below; the goal is 0 in the steady state.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <new>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

// Box2D allocates through malloc, not operator new, so both are counted: operator new and
// malloc each count once and go straight to glibc's allocator (no double count). Sanitizer
// builds keep their own allocator and report -1.
#if defined(__SANITIZE_ADDRESS__)
#define TIDELARK_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TIDELARK_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef TIDELARK_COUNT_ALLOCATIONS
#define TIDELARK_COUNT_ALLOCATIONS 1
#endif

namespace {
std::atomic<long long> gAllocations{0};
}  // namespace

// Shared with the other benchmark files of this binary.
long long BenchAllocationCount() { return gAllocations.load(std::memory_order_relaxed); }

#if TIDELARK_COUNT_ALLOCATIONS
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, size);
}
void free(void* p) {
  __libc_free(p);
}
}

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = __libc_malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  __libc_free(p);
}
void operator delete[](void* p) noexcept {
  __libc_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  __libc_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  __libc_free(p);
}
#endif

namespace {
// Allocations per iteration since the count stood at before; -1 where nothing is counted.
benchmark::Counter AllocationsSince(long long before) {
  if (!TIDELARK_COUNT_ALLOCATIONS) return benchmark::Counter(-1);
  return benchmark::Counter(static_cast<double>(gAllocations.load() - before),
                            benchmark::Counter::kAvgIterations);
}
}  // namespace

namespace {

using eng::BodyDef;
using eng::BodyId;
using eng::BodyType;
using eng::ColliderDef;
using eng::ColliderId;
using eng::PhysicsWorld;
using eng::ShapeType;
using eng::Vec2;

constexpr int kGroundCount = 40;
constexpr int kDynamicCount = 300;
constexpr int kMoverCount = 100;
constexpr int kItemCount = 60;
constexpr int kMoverPeriod = 100;  // steps before a mover turns round

struct BenchWorld {
  PhysicsWorld world;
  std::vector<BodyId> movers;
  std::vector<ColliderId> items;
  ColliderId firstBox;
  ColliderId firstGround;
  int step = 0;

  BenchWorld() {
    // Ground: a long floor in 5-unit tiles, collider-only objects.
    for (int i = 0; i < kGroundCount; ++i) {
      BodyDef def;
      def.position = {static_cast<float>(i) * 5.0f + 2.5f, -0.5f};
      def.hasRigidbody = false;
      ColliderDef box;
      box.size = {5, 1};
      box.layer = 1;
      ColliderId c = world.CreateCollider(world.CreateBody(def), box);
      if (i == 0) firstGround = c;
    }
    // Crates and balls dropped in rows over the first 150 units.
    for (int i = 0; i < kDynamicCount; ++i) {
      BodyDef def;
      def.type = BodyType::Dynamic;
      def.position = {static_cast<float>(i % 150) + 0.5f,
                      0.3f + static_cast<float>(i / 150) * 0.5f};
      def.mass = 1 + static_cast<float>(i % 3);
      ColliderDef col;
      col.shape = i % 4 == 0 ? ShapeType::Circle : ShapeType::Box;
      col.size = {0.4f, 0.4f};
      col.radius = 0.2f;
      col.friction = 0.4f;
      col.layer = 2;
      ColliderId c = world.CreateCollider(world.CreateBody(def), col);
      if (i == 0) firstBox = c;
    }
    // Movers sweep back and forth above the pile; every other one carries a trigger.
    for (int i = 0; i < kMoverCount; ++i) {
      BodyDef def;
      def.type = BodyType::Kinematic;
      def.position = {static_cast<float>(i) * 2.0f + 0.5f, 3};
      def.velocity = {1, 0};
      BodyId mover = world.CreateBody(def);
      ColliderDef col;
      col.size = {0.4f, 0.4f};
      col.layer = 3;
      col.isTrigger = i % 2 == 0;
      world.CreateCollider(mover, col);
      movers.push_back(mover);
    }
    // Item triggers between the movers' paths, without bodies of their own.
    for (int i = 0; i < kItemCount; ++i) {
      BodyDef def;
      def.position = {static_cast<float>(i) * 3.3f + 1.4f, 3.1f};
      def.hasRigidbody = false;
      ColliderDef col;
      col.shape = ShapeType::Circle;
      col.radius = 0.25f;
      col.isTrigger = true;
      col.layer = 4;
      items.push_back(world.CreateCollider(world.CreateBody(def), col));
    }
  }

  void Step() {
    if (step % kMoverPeriod == 0) {
      float direction = (step / kMoverPeriod) % 2 == 0 ? 1.0f : -1.0f;
      for (BodyId mover : movers)
        world.SetVelocity(mover, {direction, 0});
    }
    world.Step(PhysicsWorld::kDefaultStep);
    ++step;
  }

  // Long enough for the pile to settle and for every buffer to reach its size.
  void WarmUp() {
    for (int i = 0; i < 4 * kMoverPeriod; ++i)
      Step();
  }
};

void BM_PhysicsStep500(benchmark::State& state) {
  BenchWorld bench;
  bench.WarmUp();
  long long events = 0;
  long long before = gAllocations.load();
  for (auto _ : state) {
    bench.Step();
    events += static_cast<long long>(bench.world.TriggerEvents().size() +
                                     bench.world.ContactEvents().size());
  }
  state.counters["allocs_per_step"] = AllocationsSince(before);
  state.counters["events_per_step"] =
      benchmark::Counter(static_cast<double>(events), benchmark::Counter::kAvgIterations);
  state.counters["bodies"] = bench.world.BodyCount();
}
BENCHMARK(BM_PhysicsStep500)->Unit(benchmark::kMicrosecond);

// What the game's controllers ask per frame: rays along the ground and walls, circle checks,
// and ignore calls repeated for pairs that are already ignored.
void BM_PhysicsQueries(benchmark::State& state) {
  BenchWorld bench;
  bench.WarmUp();
  bench.world.IgnoreCollision(bench.firstBox, bench.firstGround);
  std::array<ColliderId, 16> hits;
  long long found = 0;
  long long before = gAllocations.load();
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      Vec2 origin{static_cast<float>(i) * 1.5f, 2};
      found += bench.world.Raycast(origin, {0, -1}, 5, 0b110).has_value();
      found += bench.world.Raycast(origin, {1, 0}, INFINITY, 0b1000).has_value();
    }
    for (int i = 0; i < 50; ++i) {
      Vec2 center{static_cast<float>(i) * 3.0f, 0.3f};
      found += bench.world.OverlapCircle(center, 1, 0b100).has_value();
      found += bench.world.OverlapCircleAll(center, 2, 0b100, hits);
    }
    bench.world.IgnoreCollision(bench.firstBox, bench.firstGround);
  }
  benchmark::DoNotOptimize(found);
  state.counters["allocs_per_iter"] = AllocationsSince(before);
}
BENCHMARK(BM_PhysicsQueries)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
