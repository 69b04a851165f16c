#pragma once
// The level intro ("SceneLoader"): shows the stage, level, lives and score of the save file, and
// two seconds later loads the level scene named by the stage and level it shows ("1-4"). A level
// that does not exist sends the player back to the main menu with a log line, and is not reported
// to analytics as started.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/ui/Ui.h"
#include "monetization/GAManager.h"

namespace game {

class SceneLoader : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> stageText;
  eng::Ref<eng::Text> levelText;
  eng::Ref<eng::Text> lifeTextUp;    // saved spare lives
  eng::Ref<eng::Text> lifeTextDown;  // saved spare lives + 1
  eng::Ref<eng::Text> scoreText;     // "00" for a score of 0
  eng::Ref<eng::Text> recordText;    // the level's best clear; empty before the first
  eng::Ref<eng::Text> assistText;    // points to assist mode's skip once it is offered

  static void Fields(eng::FieldTable<SceneLoader>& t);
  // The labels are set while the scene loads, so its first frame already shows the save.
  void Awake() override;
  void Start() override;

  // The scene name for a stage and level: "12-3".
  static std::string LevelName(int stageNo, int levelNo);

 private:
  eng::Sequence LoadLevel();
  // Built from the labels, so it always names what the screen shows.
  std::string ShownLevelName() const;
  // The analytics hook's level-start event; it comes with the analytics work.
  void ReportLevelStart(const std::string& levelName) {
    if (auto* analytics = TavroMonetization::GAManager::Instance())
      analytics->StartGameEvent(levelName);
  }

  int stageNo_ = 0;
  int levelNo_ = 0;
};

}  // namespace game
