// The coyote from the outside: out of play until the player passes its marker, in from beyond the
// view's left edge at its own height, stunned by the first hit, killed by the second, and its
// item dropped half a second later.
#include <string>

#include "game/enemies/Coyote.h"
#include "test_enemies_level.h"

namespace {

using enemies_test::EnemyLevel;
using eng::Vec2;

struct CoyoteLevel : EnemyLevel {
  CoyoteLevel() {
    Ground(-20, 40);
    player = StandIn({-1, 0.2f});
    coyote = Enemy<game::Coyote>("enemies/Coyote", {2, 0});
    // Fetched now, while the marker is still the first child. It is detached when the coyote comes
    // in, and could not be reached through its parent after that.
    marker = coyote ? coyote->gameObject().GetChild(0) : nullptr;
  }
  // The player walks right until the coyote comes in (at most 5 units).
  bool Pass() {
    // From x -1 the player needs about 78 steps of 0.05 to pass 2.86. A hundred steps end at x 4,
    // so a coyote that never comes in ends the loop with false.
    for (int i = 0; i < 100 && !coyote->inPlay(); ++i) {
      player->setPosition(player->position() + Vec2{0.05f, 0});
      Frame();
    }
    return coyote->inPlay();
  }
  eng::GameObject* player = nullptr;
  game::Coyote* coyote = nullptr;
  eng::GameObject* marker = nullptr;
};

TEST(EnemiesCoyote, HiddenUntilThePlayerPassesThenInFromTheLeftEdge) {
  CoyoteLevel level;
  ASSERT_TRUE(level.coyote && level.marker);
  auto& self = level.coyote->gameObject();
  level.Frames(5);
  EXPECT_FALSE(self.Get<eng::SpriteRenderer>()->enabled()) << "invisible";
  EXPECT_FALSE(self.Get<eng::BoxCollider>()->enabled()) << "untouchable";
  EXPECT_FLOAT_EQ(self.position().x, 2) << "waiting where it was placed";
  ASSERT_TRUE(level.Pass());
  // The tolerance allows for two steps of the player's walk, since entry is noticed in whole
  // frames.
  EXPECT_NEAR(level.player->position().x, 2 + 0.86f, 0.11f) << "the spot is 0.86 right of it";
  const float left = eng::Camera::main()->ScreenToWorld({0, 0}).x;
  // The 2 is the running speed and not a number of frames: one frame at 2 a second is about 0.033.
  EXPECT_NEAR(self.position().x, left - 0.5f + 2 * enemies_test::kFrame, 1e-3)
      << "0.5 beyond the left edge, one frame's run on";
  EXPECT_FLOAT_EQ(self.position().y, 0) << "at its own height, not the player's";
  EXPECT_FLOAT_EQ(level.marker->position().x, 2) << "the marker stays behind";
  EXPECT_EQ(level.marker->parent(), nullptr);
  // Drawing and collision are checked one frame after the entry, when the coyote has already been
  // moved to the edge.
  level.Frame();
  EXPECT_TRUE(self.Get<eng::SpriteRenderer>()->enabled());
  EXPECT_TRUE(self.Get<eng::BoxCollider>()->enabled());
  const float x = self.position().x;
  level.Seconds(1);
  EXPECT_NEAR(self.position().x - x, 2, 0.05f) << "running right at 2";
}

struct KillCase {
  const char* name;
  // The stun lasts 0.5 s, so 0.2 strikes a standing coyote and 1.0 one that is running again.
  float secondHitAfter;  // seconds after the first
  // When set on the coyote, the second hit leaves no Milk behind.
  bool disableGamepad;
};

class EnemiesCoyoteHits : public ::testing::TestWithParam<KillCase> {};

TEST_P(EnemiesCoyoteHits, StunnedByTheFirstHitKilledByTheSecond) {
  const KillCase& c = GetParam();
  CoyoteLevel level;
  ASSERT_TRUE(level.coyote);
  level.coyote->disableGamepad = c.disableGamepad;
  auto& self = level.coyote->gameObject();
  // Turns false once the object is gone, so the removal can be checked without touching a dead
  // pointer.
  auto ref = eng::MakeRef(&self);
  ASSERT_TRUE(level.Pass());
  // Half a second at speed 2 is one unit, which carries it from 0.5 outside the view to about 0.5
  // inside before it is hit.
  level.Frames(30);
  level.HitAt(self.position() + Vec2{0, 0.1f});
  level.Frames(2);
  ASSERT_TRUE(level.coyote->isDamaged());
  EXPECT_FLOAT_EQ(self.Get<eng::Animator>()->speed(), 0) << "the pose freezes";
  const float stunnedAt = self.position().x;
  level.Seconds(c.secondHitAfter);
  // A hit after 1 s leaves about half a second of running, roughly one unit, so 0.1 is easily
  // passed. Within the stun, x must not change at all.
  if (c.secondHitAfter > 0.5f) {
    EXPECT_GT(self.position().x, stunnedAt + 0.1f) << "running again after 0.5 s";
  } else {
    EXPECT_FLOAT_EQ(self.position().x, stunnedAt) << "standing still while stunned";
  }
  level.HitAt(self.position() + Vec2{0, 0.1f});
  level.Frames(2);
  ASSERT_TRUE(level.coyote->isDead());
  // The drop is measured from this spot, because the body has been thrown and has moved by the
  // time the item appears.
  const Vec2 diedAt = self.position();
  EXPECT_EQ(self.localScale().y, -1) << "upside down";
  EXPECT_FALSE(self.Get<eng::BoxCollider>()->enabled());
  EXPECT_EQ(self.Get<eng::Rigidbody>()->type(), eng::BodyType::Dynamic);
  level.Frame();
  EXPECT_GT(self.Get<eng::Rigidbody>()->velocity().y, 2.5f) << "thrown up (0, 150)";
  // The 0.5 s are 30 frames. This check comes at most 29 frames after the death and the next one
  // at least 34, so they lie on either side of the drop.
  level.Seconds(0.45f);
  EXPECT_EQ(level.Count("Milk"), 0) << "the drop waits 0.5 s";
  level.Seconds(0.1f);
  // An ASSERT, since the position of the found object is read right below.
  ASSERT_EQ(level.Count("Milk"), c.disableGamepad ? 0 : 1);
  if (!c.disableGamepad) {
    const Vec2 drop = level.world().FindByName("Milk")->position();
    EXPECT_NEAR(drop.x, diedAt.x + 2, 0.04f) << "2 right of where it died";
    EXPECT_NEAR(drop.y, diedAt.y + 0.1f, 0.04f) << "and 0.1 up";
  }
  // Killed while stunned, it never runs again; dead, it is removed 3 s after the hit.
  EXPECT_FLOAT_EQ(level.coyote->runSpeed(), 0);
  // Together with the waits above this makes a little over 3 s since the killing hit.
  level.Seconds(2.5f);
  EXPECT_FALSE(ref);
}

INSTANTIATE_TEST_SUITE_P(Hits, EnemiesCoyoteHits,
                         ::testing::Values(KillCase{"second_hit_while_stunned", 0.2f, false},
                                           KillCase{"second_hit_after_the_stun", 1.0f, false},
                                           KillCase{"no_drop", 0.2f, true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
