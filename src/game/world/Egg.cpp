/*
 * Takes an egg from lying still to breaking open, by one of two paths. A player's touch kicks it
 * and its next landing on the ground breaks it, or shots crack it and then break it. Both paths
 * end in Release, which asks ChooseEggContent for the item, spawns it and destroys the egg. Two
 * flags guard the order: collidedPlayer marks a kicked egg and allows the landing, and released
 * stops further contacts from breaking it again.
 */
#include "game/world/Egg.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "game/core/RunState.h"
#include "game/core/Tags.h"
#include "game/world/ItemSteps.h"
#include "game/world/Ring.h"

namespace game {

// Flags are tested from top to bottom and the first one set decides, so the order matters when an
// egg carries several. The result depends on the arguments alone, which lets it be checked without
// a scene.
EggContent ChooseEggContent(const EggFlags& f, Weapon weapon, bool skating, int ringCount,
                            EggRule rule) {
  using C = EggContent;
  using W = Weapon;
  // No weapon and the hammer have their own column; any other value reads as the fireball.
  const W w = weapon == W::None || weapon == W::Hammer ? weapon : W::Fireball;
  if (f.projectile)
    return w == W::None ? C::Projectile1 : w == W::Hammer ? C::Projectile2 : C::Nothing;
  // Without a weapon it gives Projectile1; with one, a player already skating gets the milk bottle
  // instead of a second skateboard.
  if (f.skateboard) return w == W::None ? C::Projectile1 : !skating ? C::Skate : C::MilkBottle;
  // The one place where the rule counts: for an unarmed player an egg that lands gives
  // Projectile1, one that is shot gives the fairy.
  if (f.theFairy) return w == W::None && rule == EggRule::Landing ? C::Projectile1 : C::Fairy;
  if (f.bottle) return w == W::None ? C::Projectile1 : C::MilkBottle;
  if (f.theRing) {
    if (w == W::None) return C::MilkBottle;
    if (w == W::Hammer) return C::Projectile2;
    // With the fireball, a count of 2 still gives a ring, while 3 gives a life.
    return ringCount < 3 ? C::Ring : C::Life;
  }
  if (f.theFlower) return w == W::None ? C::Projectile1 : C::Flower;
  if (f.theKey) return C::Key;
  if (f.theEggplant) return C::Eggplant;
  return C::Nothing;
}

const char* EggContentName(EggContent content) {
  switch (content) {
    case EggContent::Nothing:
      return "nothing";
    case EggContent::Projectile1:
      return "projectile1";
    case EggContent::Projectile2:
      return "projectile2";
    case EggContent::Skate:
      return "skate";
    case EggContent::Fairy:
      return "fairy";
    case EggContent::MilkBottle:
      return "milkBottle";
    case EggContent::Ring:
      return "ring";
    case EggContent::Flower:
      return "flower";
    case EggContent::Key:
      return "key";
    case EggContent::Life:
      return "life";
    case EggContent::Eggplant:
      return "eggplant";
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler can
  // warn when a new content lacks its case.
  return "nothing";
}

void Egg::Fields(eng::FieldTable<Egg>& t) {
  // Registers each content flag as a field of the egg itself, so level data names the flag
  // directly, without a nested object.
  EggFlags::Each(
      [&t](const char* name, bool EggFlags::*flag) { t.Field(name, &Egg::contents, flag); });
  t.Field("normal", &Egg::normal);
  t.Field("cracked", &Egg::cracked);
  t.Field("projectile1", &Egg::projectile1);
  t.Field("projectile2", &Egg::projectile2);
  t.Field("skate", &Egg::skate);
  t.Field("fairy", &Egg::fairy);
  t.Field("milkBottle", &Egg::milkBottle);
  t.Field("ring", &Egg::ring);
  t.Field("flower", &Egg::flower);
  t.Field("key", &Egg::key);
  t.Field("life", &Egg::life);
  t.Field("eggplant", &Egg::eggplant);
}

void Egg::Start() {
  eng::GameObject& self = gameObject();
  col = self.Get<eng::BoxCollider>();
  renderer = self.Get<eng::SpriteRenderer>();
  rb = self.Get<eng::Rigidbody>();
  // Two colliders with different jobs: col, on the egg itself, is the box that hears the kick, and
  // body, on the first child, is the solid shell it rests on.
  if (self.childCount() > 0) body = self.GetChild(0)->Get<eng::Collider>();
  if (!col || !rb || !renderer)
    eng::LogLevelDataError("egg \"" + self.name() +
                           "\": Egg needs a BoxCollider, a Rigidbody and a SpriteRenderer");
  if (!body)
    eng::LogLevelDataError("egg \"" + self.name() +
                           "\": its first child needs the collider it rests on");
  collidedPlayer = false;
  // Measured before the box is switched off below. Kick later compares the player's feet with this
  // top edge.
  if (col) bounds = col->bounds();
  if (renderer && normal) renderer->sprite = normal;
  if (col) col->setEnabled(false);
  StartSequence("EnableCollider", EnableCollider());
}

// Restarts the delay when the egg is switched on again. Before Start has run it does nothing,
// since Start begins the delay itself, and a kicked egg keeps its box off.
void Egg::OnEnable() {
  if (!started() || collidedPlayer || !col) return;
  col->setEnabled(false);
  StartSequence("EnableCollider", EnableCollider());
}

eng::Sequence Egg::EnableCollider() {
  co_await eng::WaitSeconds(kColliderDelay);
  // A kick in the meantime keeps it off.
  if (col && !collidedPlayer) col->setEnabled(true);
}

void Egg::Update() {
  // The ground does not grip: an egg bumped by another would slide off for good. Until it is
  // kicked it stays where it lies.
  if (!collidedPlayer && rb) rb->setVelocity({0, rb->velocity().y});
  if (!body) return;
  // Repeated every frame, so platforms that appear later are passed through as well.
  gameObject().world().FindAllWithTag(tags::kPlatform, platforms);
  for (eng::GameObject* platform : platforms)
    if (auto* box = platform->Get<eng::BoxCollider>()) eng::Physics2D::IgnoreCollision(box, body);
}

void Egg::OnTriggerEnter(eng::Collider& other) {
  // A broken egg may still hear contacts; ignoring them keeps it from giving a second item.
  if (released) return;
  eng::GameObject& object = other.gameObject();
  // The child's solid collider hears the player too; only the kick box kicks.
  if (object.tag() == tags::kPlayer && col && col->enabled()) Kick(object);
  // Its box and its shell both hear a shot; a shot counts once.
  if (object.tag() == tags::kProjectile && !object.destroyed()) Shot(object);
}

// The caller must have checked col, which is used here without a test. Feet near or above the
// egg's top send it straight up; lower feet add a sideways push.
void Egg::Kick(eng::GameObject& player) {
  collidedPlayer = true;
  auto* playerBox = player.Get<eng::BoxCollider>();
  const float feet = playerBox ? playerBox->bounds().min.y : player.position().y;
  eng::Vec2 force{0, kKickUp};
  if (feet < bounds.max.y - kTopMargin) {
    // From the side: away from the player, and straight ahead when both stand at the same x.
    force.x = kSideKickX * eng::Sign(gameObject().position().x - player.position().x);
  }
  if (rb) rb->AddForce(force);
  // With the box off, a second touch cannot kick again. collidedPlayer, set first, keeps a pending
  // EnableCollider from turning it back on.
  col->setEnabled(false);
}

// The picture shown is the damage count: the first shot turns normal into cracked, the second
// breaks the egg. The projectile is destroyed before the checks, so it is used up whatever the
// egg's state.
void Egg::Shot(eng::GameObject& projectileObject) {
  gameObject().world().Destroy(&projectileObject);
  if (!renderer) return;
  if (renderer->sprite == normal) {
    renderer->sprite = cracked;
  } else if (renderer->sprite == cracked) {
    Release(EggRule::Shot);
  }
}

void Egg::OnCollisionEnter(const eng::Collision& collision) {
  // An egg that has not been kicked touches the ground just by lying there, so that contact must
  // not break it.
  if (released || !collidedPlayer || !col || !collision.gameObject) return;
  if (!item::IsGround(*collision.gameObject)) return;
  // How far the box's bottom is above the first contact point. A bottom at 1.0 touching a wall at
  // 1.3 gives -0.3 and does not count as a landing; only a small positive distance does.
  const float d = col->bounds().min.y - collision.contacts[0].point.y;
  if (d > 0 && d < kLandingDepth) Release(EggRule::Landing);
}

const eng::TemplateRef* Egg::TemplateFor(EggContent content) const {
  switch (content) {
    case EggContent::Nothing:
      return nullptr;
    case EggContent::Projectile1:
      return &projectile1;
    case EggContent::Projectile2:
      return &projectile2;
    case EggContent::Skate:
      return &skate;
    case EggContent::Fairy:
      return &fairy;
    case EggContent::MilkBottle:
      return &milkBottle;
    case EggContent::Ring:
      return &ring;
    case EggContent::Flower:
      return &flower;
    case EggContent::Key:
      return &key;
    case EggContent::Life:
      return &life;
    case EggContent::Eggplant:
      return &eggplant;
  }
  return nullptr;
}

// Weapon, skating and ring count are read at the moment of breaking, not at the kick, so a change
// in between alters the item. The item is spawned before the egg is destroyed because it takes the
// egg's position. A template that is not set is logged and the egg still breaks.
void Egg::Release(EggRule rule) {
  released = true;
  const EggContent content =
      ChooseEggContent(flags(), Run().projectileNo, Run().skating, Run().flags.ringCount, rule);
  eng::World& world = gameObject().world();
  if (const eng::TemplateRef* item = TemplateFor(content)) {
    if (!item->empty())
      world.Instantiate(*item, gameObject().position());
    else
      eng::LogLevelDataError("egg \"" + gameObject().name() + "\": Egg." + EggContentName(content) +
                             " is not set; it breaks empty");
  }
  world.Destroy(&gameObject());
}

}  // namespace game
