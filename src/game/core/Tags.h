#pragma once
// The tags, layers and object names the game's code tests or sets, in one place. Level data spells
// them the same way (templates, maps); the code uses these names, never the literal text.
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace game {

namespace tags {
inline constexpr std::string_view kPlayer = "Player";
inline constexpr std::string_view kGround = "Ground";
inline constexpr std::string_view kPlatform = "Platform";  // one-way platforms
inline constexpr std::string_view kObstacle = "Obstacle";
inline constexpr std::string_view kEnemy = "Enemy";
inline constexpr std::string_view kProjectile = "Projectile";  // thrown weapons
inline constexpr std::string_view kHammer = "Hammer";          // pick-ups
inline constexpr std::string_view kFireball = "Fireball";
inline constexpr std::string_view kSkateboard = "Skateboard";
inline constexpr std::string_view kFruit = "Fruit";
inline constexpr std::string_view kBorders = "Borders";
inline constexpr std::string_view kIceZone = "IceZone";
inline constexpr std::string_view kSwordfish = "Swordfish";  // the swordfish's bounce pad
inline constexpr std::string_view kMainCamera = "MainCamera";
}  // namespace tags

namespace layers {
inline constexpr std::string_view kPlayer = "Player";
inline constexpr std::string_view kGround = "Ground";
inline constexpr std::string_view kEnemy = "Enemy";
inline constexpr std::string_view kPlayerOnly = "PlayerOnly";
inline constexpr std::string_view kSelfCollision = "SelfCollision";
}  // namespace layers

// Names that behaviours give their objects, or look up.
namespace names {
inline constexpr std::string_view kCanvas = "Canvas";
inline constexpr std::string_view kSoundManager = "SoundManager";
inline constexpr std::string_view kEggplant = "Eggplant";
inline constexpr std::string_view kBossThemeManager = "BossThemeManager";
// The HUD pieces the boss music hides.
inline constexpr std::string_view kVitalityMeter = "VitalityMeter";
inline constexpr std::string_view kLifeIcon = "LifeIcon";
inline constexpr std::string_view kScore = "Score";
}  // namespace names

// Scenes that behaviours load by name.
namespace scenes {
inline constexpr std::string_view kEntry = "Entry";
inline constexpr std::string_view kBonusStage = "BonusStage";
inline constexpr std::string_view kOutro = "Outro";
inline constexpr std::string_view kSceneLoader = "SceneLoader";  // loads the level the save names
inline constexpr std::string_view kEndScene = "EndScene";        // the tally after a level
inline constexpr std::string_view kGameOver = "GameOver";
}  // namespace scenes

// Ground as the enemies and weapons meet it: objects tagged "Ground", and the untagged boxes that
// the level loader makes of painted ground tiles on the layer "Ground".
inline bool IsGround(const eng::GameObject& object) {
  if (object.tag() == tags::kGround) return true;
  return object.tag().empty() && object.layer() == object.world().NameToLayer(layers::kGround);
}

}  // namespace game
