#pragma once
// A stage's boss, on its body (tag "Enemy", name "BossBody"). Hidden until the camera has scrolled
// it fully into view, it blinks into sight, then paces in jerky steps between a "PlayerOnly"
// marker on its left and a wall on its right and throws flames from its throw point (child 1).
// Only its head (child 0, BossHead) takes hits. When the head is gone it saves the progress for
// the next stage, scores 5000 twice, flies off up and to the right, sets the arena's moving
// platform going, clears the level and, 9 seconds after its defeat, loads the tally ("EndScene")
// or, after the final boss, "Outro".
#include "engine/audio/AudioSource.h"
#include "engine/core/Sequence.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

class BossHead;
class MovingPlatform;
class SaveManager;

class Boss : public eng::Behaviour {
 public:
  // --- level data ---
  const eng::Sprite* walk_0 = nullptr;
  const eng::Sprite* walk_1 = nullptr;
  const eng::Sprite* throw_0 = nullptr;
  const eng::Sprite* throw_1 = nullptr;
  float moveDelay = 1;
  float throwDelay = 2;
  bool isFinalBoss = false;
  eng::Ref<eng::Camera> camera;  // the main camera when not set
  eng::TemplateRef projectile;
  eng::TemplateRef value;
  eng::Ref<eng::GameObject> platform;
  const eng::AudioClip* levelClearedClip = nullptr;
  const eng::AudioClip* throwClip = nullptr;

  static constexpr float kStep = 0.03f;
  static constexpr float kStepPose = 0.2f;
  static constexpr float kLeftRay = 0.65f;  // against "PlayerOnly": turn right
  static constexpr float kRightRay = 0.2f;  // against "Ground": turn left
  static constexpr float kBlinkCounter = 0.2f;
  static constexpr float kBlinkTime = 0.05f;
  static constexpr int kDefeatBonus = 5000;
  static constexpr int kVitalityBonus = 150;
  static constexpr int kVitalityBonusWithPot = 300;
  static constexpr float kFlightSpeed = 2;
  static constexpr float kFlightRemoval = 10;

  static void Fields(eng::FieldTable<Boss>& t);
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  eng::Sequence DoBlinks(float duration, float blinkTime);
  eng::Sequence Move();
  eng::Sequence Throw();
  eng::Sequence Death();

  // The fight as a player sees it, for the trace and tests.
  enum class State { Hidden, Blinking, Fighting, Beaten, Leaving };
  State state() const;
  static const char* StateName(State s);
  float stepDirection() const { return distanceToTravel; }
  int flamesThrown() const { return flamesThrown_; }
  // The head, also once it has dropped off; null when it is gone.
  const BossHead* head() const { return head_.get(); }
  // The scene's boss, or null: for the trace, without a scene search.
  static const Boss* current() { return current_; }

 private:
  void StartFight();
  void ChangeDirection();
  void Beaten();
  void SaveProgress();

  SaveManager* save = nullptr;
  eng::SpriteRenderer* renderer = nullptr;
  eng::SpriteRenderer* headRenderer = nullptr;
  eng::BoxCollider* childCollider = nullptr;
  eng::BoxCollider* collider = nullptr;
  MovingPlatform* platformController = nullptr;
  eng::AudioSource* source = nullptr;
  eng::Ref<BossHead> head_;
  eng::Rect bounds;
  bool canStart = false;
  bool moved = true;
  bool isCreated = true;
  float distanceToTravel = kStep;
  bool deathPlayed = false;
  bool exitScene = false;
  bool blinking_ = false;
  bool warnedNoCamera_ = false;
  int flamesThrown_ = 0;
  std::uint32_t playerOnlyMask_ = 0;
  std::uint32_t groundMask_ = 0;
  static inline const Boss* current_ = nullptr;
};

}  // namespace game
