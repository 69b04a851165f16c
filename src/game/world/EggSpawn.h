#pragma once
// A hidden egg: a trigger zone that keeps its egg inactive until the player has stood on the
// ground inside it and then leaves the ground (jumps, or walks off an edge) while still inside.
// It fires once. Until then it swallows the shots thrown into it.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/physics/Physics2D.h"

namespace game {

class EggSpawn : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> egg;  // level data: the egg it hides

  static void Fields(eng::FieldTable<EggSpawn>& t);
  // Hides the egg at creation, before any egg starts, so it starts only once revealed.
  void Awake() override;
  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerStay(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;

  bool armed() const { return canSpawnEgg; }
  bool fired() const { return col && !col->enabled(); }

 private:
  bool canSpawnEgg = false;
  eng::BoxCollider* col = nullptr;
};

}  // namespace game
