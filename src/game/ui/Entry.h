#pragma once
// The main menu ("Entry"), on the object that also carries the scene's SaveManager. It restores
// time and sound (a paused level may have sent the player here), waits for the title panel to
// slide in, then shows its main buttons 0.2 s apart; the first, continue, only when the save
// holds a game that can go on (stage above 0, lives not below 0, and a level this game has).
// New game asks before it overwrites such a game. Four more handlers jump straight to fixed
// levels; the stage select panel offers them, each once the player has reached that level
// (LevelProgress).
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/ui/Ui.h"
#include "game/core/LevelProgress.h"

namespace game {

class SaveManager;

class Entry : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::GameObject>> mainButton;  // shown in order; 0 is continue
  eng::Ref<eng::GameObject> newGameWarning;
  eng::Ref<eng::RectTransform> titleScreen;     // its anchored x below 0.5: the title has arrived
  eng::Ref<eng::GameObject> playerIcon;         // the hero, mirrored until the title arrives
  eng::Ref<eng::GameObject> stageSelect;        // the stage select panel (a UiModal)
  eng::Ref<eng::GameObject> stageSelectButton;  // the main button that opens it
  // The panel's level buttons, in the order of kFixedLevels; each bound to its Load handler.
  std::vector<eng::Ref<eng::Button>> levelButton;
  std::vector<eng::Ref<eng::Text>> levelBest;  // under each button: that level's best time

  static void Fields(eng::FieldTable<Entry>& t);
  void Start() override;
  void Update() override;

  void NewGame();
  void YesNewGame();
  void NoNewGame();
  void Continue();
  void Settings();
  void ExitGame();
  void Load14();
  void Load31();
  void Load52();
  void Load63();
  void StageSelect();
  void StageSelectBack();

  // The levels the fixed-level handlers start, with the checkpoint each starts at.
  struct FixedLevel {
    LevelId level;
    int checkPoint;
  };
  static constexpr std::array<FixedLevel, 4> kFixedLevels{{
      {{1, 4}, 2},  // Load14
      {{3, 1}, 3},  // Load31
      {{5, 2}, 4},  // Load52
      {{6, 3}, 4},  // Load63
  }};

  // The saved game can be continued.
  static bool CanContinue(int stageNo, int lifeCount) { return stageNo > 0 && lifeCount >= 0; }

 private:
  eng::Sequence ActivateButtons();
  void ShowButton(size_t index);
  void NewGameReset();
  void LoadFixedLevel(const FixedLevel& fixed);
  // A fixed level can be started: reached, and a scene of that name is in the game.
  bool Unlocked(const FixedLevel& fixed, const std::optional<LevelId>& furthest) const;
  // Sets each level button open or locked (dimmed, not clickable, passed by the focus); returns
  // the furthest open one, or null.
  eng::GameObject* RefreshLevelButtons();

  SaveManager* save = nullptr;
  bool buttonsActivated = false;
  bool canClick = false;
  // The level data's colours of each level button's image and label, shown while it is open.
  std::vector<std::pair<eng::Color, eng::Color>> levelColors_;
};

}  // namespace game
