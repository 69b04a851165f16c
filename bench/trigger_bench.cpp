// The trigger pass against the number of items in a level. N item triggers without bodies (fruit,
// pick-ups) lie either spread along the level or clustered in one pile where they overlap each
// other; a player-sized kinematic body walks through the spread items or along the pile, a few
// crates fall and settle. What one physics step costs should follow what moved, not N: a step
// with 6,400 items should cost at most twice one with 64.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace {

using eng::BodyDef;
using eng::BodyId;
using eng::BodyType;
using eng::ColliderDef;
using eng::PhysicsWorld;
using eng::ShapeType;

enum class Layout { Spread, Clustered };

struct ItemWorld {
  PhysicsWorld world;
  BodyId player;
  int step = 0;

  ItemWorld(int items, Layout layout) {
    // Ground under the whole walk.
    BodyDef ground;
    ground.position = {100, -0.5f};
    ground.hasRigidbody = false;
    ColliderDef floor;
    floor.size = {240, 1};
    world.CreateCollider(world.CreateBody(ground), floor);

    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(items))));
    for (int i = 0; i < items; ++i) {
      BodyDef def;
      def.hasRigidbody = false;
      if (layout == Layout::Spread) {
        // Rows along the 200 units of the level, at least 0.3 apart.
        int perRow = std::max(1, items / 8);
        float gap = std::max(200.0f / static_cast<float>(perRow), 0.3f);
        def.position = {static_cast<float>(i % perRow) * gap,
                        0.3f + static_cast<float>(i / perRow) * 0.6f};
      } else {
        // One pile 3 units square above the walk: every item overlaps its neighbours.
        float cell = 3.0f / static_cast<float>(side);
        def.position = {50 + static_cast<float>(i % side) * cell,
                        1.2f + static_cast<float>(i / side) * cell};
      }
      ColliderDef col;
      col.shape = ShapeType::Circle;
      col.radius = 0.2f;
      col.isTrigger = true;
      col.layer = 4;
      world.CreateCollider(world.CreateBody(def), col);
    }
    BodyDef hero;
    hero.type = BodyType::Kinematic;
    hero.position = {0, 0.3f};
    hero.velocity = {1.5f, 0};
    player = world.CreateBody(hero);
    ColliderDef box;
    box.size = {0.3f, 0.4f};
    world.CreateCollider(player, box);
    for (int i = 0; i < 8; ++i) {
      BodyDef crate;
      crate.type = BodyType::Dynamic;
      crate.position = {10 + static_cast<float>(i) * 2, 0.2f};
      ColliderDef c;
      c.size = {0.4f, 0.4f};
      c.layer = 2;
      world.CreateCollider(world.CreateBody(crate), c);
    }
    for (int i = 0; i < 200; ++i)
      Step();
  }

  void Step() {
    // The walk turns round every 20 s, so it stays on the level.
    if (step % 1000 == 0) world.SetVelocity(player, {(step / 1000) % 2 == 0 ? 1.5f : -1.5f, 0});
    world.Step(PhysicsWorld::kDefaultStep);
    ++step;
  }
};

void TriggerStep(benchmark::State& state, Layout layout) {
  ItemWorld items(static_cast<int>(state.range(0)), layout);
  long long events = 0;
  for (auto _ : state) {
    items.Step();
    events += static_cast<long long>(items.world.TriggerEvents().size());
  }
  state.counters["events_per_step"] =
      benchmark::Counter(static_cast<double>(events), benchmark::Counter::kAvgIterations);
}

void BM_TriggerStepSpread(benchmark::State& state) {
  TriggerStep(state, Layout::Spread);
}
void BM_TriggerStepClustered(benchmark::State& state) {
  TriggerStep(state, Layout::Clustered);
}
BENCHMARK(BM_TriggerStepSpread)->Arg(64)->Arg(640)->Arg(6400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TriggerStepClustered)->Arg(64)->Arg(640)->Arg(6400)->Unit(benchmark::kMicrosecond);

}  // namespace
