#pragma once
// A flame hazard: worth 200 to a skater or a protected player, a fiery death to anyone else, and
// untouched by thrown weapons. It has no behaviour beyond its contact rules; the boss's flames
// carry it beside their own.
#include "engine/core/Fields.h"
#include "game/core/Touchable.h"

namespace game {

class FireNameCheck : public Touchable {
 public:
  FireNameCheck();
  static void Fields(eng::FieldTable<FireNameCheck>& t) { ContactFields(t); }
  bool TraceState(nlohmann::json& entry) const override { return TraceAlwaysLive(entry); }
};

}  // namespace game
