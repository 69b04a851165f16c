#pragma once
// A button target that loads a scene by name, for simple screens whose only way on is a button.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace game {

class SceneLink : public eng::Behaviour {
 public:
  std::string scene;

  static void Fields(eng::FieldTable<SceneLink>& t);
  void Load();
};

}  // namespace game
