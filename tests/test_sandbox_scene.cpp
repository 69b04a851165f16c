// The engine's sandbox scene as it loads: what stands on its ground is drawn standing on it.
#include <gtest/gtest.h>

#include <unistd.h>
#include <string>

#include "app/Registry.h"
#include "engine/Runtime.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"

namespace {

// The drawn top edge of an object's sprite, in world units.
float SpriteTop(const eng::GameObject& o) {
  const eng::Sprite* s = o.Get<eng::SpriteRenderer>()->sprite;
  return o.position().y + s->pivot.y * s->WorldSize().y * o.lossyScale().y;
}

TEST(SandboxScene, TheHeroAndTheGrassMeetTheGroundItStandsOn) {
  app::RegisterAllComponents();
  eng::RuntimeOptions options;
  options.headless = true;
  options.dataDir = ::testing::TempDir() + "tidelark-sandbox-" + std::to_string(::getpid());
  eng::Runtime runtime;
  std::string error;
  ASSERT_TRUE(runtime.Init(options, &error)) << error;
  ASSERT_TRUE(runtime.world().LoadSceneNow("Sandbox", &error)) << error;
  eng::GameObject* ground = runtime.world().FindByName("Ground");
  ASSERT_TRUE(ground);
  eng::Rect box = ground->Get<eng::BoxCollider>()->bounds();
  for (const eng::GameObject* child : ground->children()) {
    EXPECT_NEAR(SpriteTop(*child), box.max.y, 1e-4)
        << child->name() << ": the grass is the ground's top";
  }
  eng::GameObject* hero = runtime.world().FindByName("Hero");
  ASSERT_TRUE(hero);
  // The hero's sprite has its pivot at the soles, as the player's has.
  EXPECT_NEAR(hero->position().y, box.max.y, 1e-4) << "the hero's feet on the ground";
  runtime.world().Clear();
}

}  // namespace
