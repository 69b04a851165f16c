#pragma once
// A level's music, on the object named "SoundManager": the intro piece plays once from the start
// of the level, and the frame after it ends the theme starts (looping is the theme source's
// setting). While the fairy protects the player the pieces are left as they are (the fairy's
// tune plays). A death removes the object, so the music stops at once.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace game {

class SoundManager : public eng::Behaviour {
 public:
  eng::Ref<eng::AudioSource> introSource;  // plays when enabled
  eng::Ref<eng::AudioSource> themeSource;  // plays when enabled

  static void Fields(eng::FieldTable<SoundManager>& t);
  void Start() override;
  void Update() override;

 private:
  void CueTheme();
};

}  // namespace game
