#pragma once
// A boss level's music switch, on the object named "BossThemeManager" at the mouth of the arena.
// The first time the player passes above it, the stage music stops, the vitality meter stops
// draining, the meter, the life icon and the score leave the HUD, a clinging eggplant lets go and
// the boss theme (the object's own audio source, set to play when enabled) starts. The player's
// death silences the theme; the beaten boss removes the object, which ends it.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace game {

class BossThemeManager : public eng::Behaviour {
 public:
  // --- level data ---
  // Plays the stage music; without it the object named "SoundManager" is taken.
  eng::Ref<eng::GameObject> soundManager;

  static constexpr float kRayLength = 10;

  static void Fields(eng::FieldTable<BossThemeManager>& t);
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  enum class Music { Stage, Boss, Silent };
  Music music() const;

  // The scene's live switch, or null: for the trace, without a scene search.
  static const BossThemeManager* current() { return current_; }

 private:
  void SwitchToBossTheme();
  void Hide(std::string_view name);

  eng::AudioSource* source = nullptr;
  bool enableSource = false;
  std::uint32_t playerMask_ = 0;
  static inline const BossThemeManager* current_ = nullptr;
};

}  // namespace game
