#include "game/core/FireNameCheck.h"

namespace game {

void FireNameCheck::Start() {
  gameObject().setName("RedFlame");
}

}  // namespace game
