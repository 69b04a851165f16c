/*
 * Plays the ending in two phases. Update moves the hero in a straight line towards the marker, and
 * the first frame of arrival starts OutroCycle, which goes through the poses and story lines on
 * timers until the menu loads. Update does nothing unless Start found both the player and the
 * marker; the heart, the ending, the texts and the animators are optional, and a step passes over
 * those that are absent.
 */
#include "game/flow/OutroManager.h"

#include <cmath>

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/SaveData.h"
#include "game/core/SaveManager.h"
#include "game/core/Tags.h"
#include "game/flow/Labels.h"

namespace game {

void OutroManager::Fields(eng::FieldTable<OutroManager>& t) {
  t.Field("player", &OutroManager::player);
  t.Field("mirel", &OutroManager::mirel);
  t.Field("heart", &OutroManager::heart);
  t.Field("story", &OutroManager::story);
  t.Field("storyLines", &OutroManager::storyLines);
  t.Field("ending", &OutroManager::ending);
  t.Field("scoreText", &OutroManager::scoreText);
}

void OutroManager::Start() {
  const std::string& name = gameObject().name();
  cycled = false;
  // The SaveManager must hold the saved game by now, as its score is shown and saved without
  // loading it here.
  save = gameObject().Get<SaveManager>();
  if (save) {
    // The score the whole game earned; finishing it changes nothing but the stage.
    SetLabel(scoreText, ScoreText(save->score));
    // The game is over: the menu then has nothing to continue.
    save->stageNo = 0;
    SaveData::SaveGame(*save);
  } else {
    eng::LogError("OutroManager \"" + name +
                  "\": no SaveManager on the same object; the finished game is not saved");
  }
  if (heart) heart->SetActive(false);
  if (ending) ending->SetActive(false);
  ShowStep(0);
  marker_ = gameObject().GetChild(0);
  if (!marker_)
    eng::LogError("OutroManager \"" + name +
                  "\": no child to mark where the hero stops; the scene does not play");
  if (player) {
    if (eng::Camera* camera = eng::Camera::main()) {
      // Half a unit beyond the left edge of a view centred on x = 0.
      const float right = camera->ViewportToWorld({1, 1}).x;
      // With the right edge at x = 8 the hero starts at -8.5, so a wider view means a longer walk.
      // The height stays as the scene set it.
      player->setPosition({-right - 0.5f, player->position().y});
    } else {
      eng::LogError("OutroManager \"" + name +
                    "\": no main camera; the hero starts "
                    "where the scene puts it");
    }
    playerAnim = player->Get<eng::Animator>();
  } else {
    eng::LogError("OutroManager \"" + name + "\": no player; the scene does not play");
  }
  mirelAnim = mirel ? mirel->Get<eng::Animator>() : nullptr;
  if (!mirelAnim)
    eng::LogError("OutroManager \"" + name +
                  "\": no companion with an animator; the companion stays still");
}

void OutroManager::Update() {
  if (!player || !marker_) return;
  const eng::Vec2 at = player->position();
  const eng::Vec2 to = marker_->position();
  const eng::Vec2 gap{to.x - at.x, to.y - at.y};
  const float distance = std::sqrt(gap.x * gap.x + gap.y * gap.y);
  const float stepLength = kWalkSpeed * eng::Time::deltaTime();
  // The last step lands exactly on the marker; a full step would overshoot, and the tiny arrival
  // distance might never be met. It also keeps a distance of 0 out of the division below.
  // Otherwise the step is split along the gap: for a gap of (0.3, 0.4) and a step of 0.01 the hero
  // moves (0.006, 0.008).
  if (distance <= stepLength)
    player->setPosition(to);
  else
    player->setPosition(
        {at.x + gap.x / distance * stepLength, at.y + gap.y / distance * stepLength});
  const eng::Vec2 now = player->position();
  const bool arrived =
      std::abs(now.x - to.x) <= kArrivalDistance && std::abs(now.y - to.y) <= kArrivalDistance;
  if (cycled || !arrived) return;
  StartSequence("OutroCycle", OutroCycle());
  cycled = true;
}

// Only the upper end is checked, so `step` must not be negative. The step is recorded even when it
// has no line, which keeps step() in time with the scene.
void OutroManager::ShowStep(int step) {
  step_ = step;
  const bool hasLine = step < int(storyLines.size()) && !storyLines[size_t(step)].empty();
  if (hasLine) SetLabel(story, storyLines[size_t(step)]);
  if (story && story->gameObject().activeSelf() != hasLine) story->gameObject().SetActive(hasLine);
}

void OutroManager::Trigger(eng::Animator* anim, const char* name) {
  if (anim) anim->SetTrigger(name);
}

// The waits add up to the 13 seconds: four of 1.5, then 2 and 5.
eng::Sequence OutroManager::OutroCycle() {
  ShowStep(1);
  Trigger(playerAnim, "idle");
  co_await eng::WaitSeconds(1.5f);
  ShowStep(2);
  Trigger(mirelAnim, "release1");
  co_await eng::WaitSeconds(1.5f);
  ShowStep(3);
  Trigger(mirelAnim, "release2");
  co_await eng::WaitSeconds(1.5f);
  ShowStep(4);
  Trigger(playerAnim, "front");
  Trigger(mirelAnim, "front1");
  co_await eng::WaitSeconds(1.5f);
  ShowStep(5);
  // A bool, unlike the triggers before it: it stays set through the next wait and has to be
  // cleared at step 6.
  if (mirelAnim) mirelAnim->SetBool("front2", true);
  // Neither the heart nor the ending is hidden again here; they stay up while the last steps run.
  if (heart) heart->SetActive(true);
  if (ending) ending->SetActive(true);
  co_await eng::WaitSeconds(2);
  ShowStep(6);
  if (mirelAnim) mirelAnim->SetBool("front2", false);
  co_await eng::WaitSeconds(5);
  ShowStep(7);
  gameObject().world().LoadSceneAsync(std::string(scenes::kEntry));
}

}  // namespace game
