#pragma once
// A flame hazard: worth 200 to a skater or a protected player, a fiery death to anyone else, and
// untouched by thrown weapons. It answers to the name "RedFlame".
#include "engine/core/Fields.h"
#include "game/core/Touchable.h"

namespace game {

class FireNameCheck : public Touchable {
 public:
  FireNameCheck();
  static void Fields(eng::FieldTable<FireNameCheck>& t) { ContactFields(t); }
  void Start() override;
};

}  // namespace game
