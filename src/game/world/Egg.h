#pragma once
// An egg that holds one item. The player kicks it by walking or jumping into it (it flies off and
// breaks where it lands on the ground), or cracks it with one shot and breaks it with a second.
// What comes out depends on the egg's content flags and on what the player already holds (the
// table in ChooseEggContent). Its first child holds the solid collider that meets the ground;
// the own box collider is the trigger through which the player kicks it. Eggs fall through
// one-way "Platform" objects and never rest on them.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/RunState.h"

namespace game {

// What an egg releases, named by the template field that holds it.
enum class EggContent {
  Nothing,
  Projectile1,
  Projectile2,
  Skate,
  Fairy,
  MilkBottle,
  Ring,
  Flower,
  Key,
  Life,
  Eggplant
};

// Broken by two shots, or by landing after a kick: they differ only for a fairy egg.
enum class EggRule { Shot, Landing };

// The content flags of an egg, in the order they are tested.
struct EggFlags {
  bool projectile = false;
  bool skateboard = false;
  bool theFairy = false;
  bool bottle = false;
  bool theRing = false;
  bool theFlower = false;
  bool theKey = false;
  bool theEggplant = false;

  // Each flag with the name level data gives it: f(name, &EggFlags::flag).
  template <class F>
  static void Each(F&& f) {
    f("projectile", &EggFlags::projectile);
    f("skateboard", &EggFlags::skateboard);
    f("theFairy", &EggFlags::theFairy);
    f("bottle", &EggFlags::bottle);
    f("theRing", &EggFlags::theRing);
    f("theFlower", &EggFlags::theFlower);
    f("theKey", &EggFlags::theKey);
    f("theEggplant", &EggFlags::theEggplant);
  }
};

// The content table: the first flag set, read with the weapon held (none, the hammer, anything
// else as the fireball), whether the player skates and the rings counted.
EggContent ChooseEggContent(const EggFlags& flags, Weapon weapon, bool skating, int ringCount,
                            EggRule rule);
const char* EggContentName(EggContent content);

class Egg : public eng::Behaviour {
 public:
  // --- level data: the content flags, each a field of its own name ---
  EggFlags contents;
  // --- level data: looks and what it may release ---
  const eng::Sprite* normal = nullptr;
  const eng::Sprite* cracked = nullptr;
  eng::TemplateRef projectile1;
  eng::TemplateRef projectile2;
  eng::TemplateRef skate;
  eng::TemplateRef fairy;
  eng::TemplateRef milkBottle;
  eng::TemplateRef ring;
  eng::TemplateRef flower;
  eng::TemplateRef key;
  eng::TemplateRef life;
  eng::TemplateRef eggplant;

  // Forces of a kick from the side (x away from the player) and from above.
  static constexpr float kSideKickX = 90;
  static constexpr float kKickUp = 120;
  // Feet this far below the egg's top still count as coming down on it.
  static constexpr float kTopMargin = 0.1f;
  // A ground contact breaks a kicked egg only this close below its box.
  static constexpr float kLandingDepth = 0.1f;
  static constexpr float kColliderDelay = 0.2f;

  static void Fields(eng::FieldTable<Egg>& t);
  void Start() override;
  // An egg shown again (a hidden egg revealed) waits its 0.2 s again before it can be kicked.
  void OnEnable() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnCollisionEnter(const eng::Collision& collision) override;

  // Waits 0.2 s, then lets the player kick the egg.
  eng::Sequence EnableCollider();

  const EggFlags& flags() const { return contents; }
  // For the trace and tests.
  bool kicked() const { return collidedPlayer; }
  bool isCracked() const { return renderer && cracked && renderer->sprite == cracked; }

 private:
  void Kick(eng::GameObject& player);
  void Shot(eng::GameObject& projectileObject);
  void Release(EggRule rule);
  const eng::TemplateRef* TemplateFor(EggContent content) const;

  eng::BoxCollider* col = nullptr;
  eng::Rigidbody* rb = nullptr;
  eng::SpriteRenderer* renderer = nullptr;
  eng::Collider* body = nullptr;  // the first child's solid collider
  eng::Rect bounds;
  bool collidedPlayer = false;
  bool released = false;
  std::vector<eng::GameObject*> platforms;  // reused every frame
};

}  // namespace game
