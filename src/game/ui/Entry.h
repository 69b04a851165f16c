#pragma once
// The main menu ("Entry"), on the object that also carries the scene's SaveManager. It restores
// time and sound (a paused level may have sent the player here), waits for the title panel to
// slide in, then shows its four main buttons 0.2 s apart; the first, continue, only when the save
// holds a game that can go on (stage above 0 and lives not below 0). New game asks before it
// overwrites such a game. Four more handlers jump straight to fixed levels.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/ui/Ui.h"

namespace game {

class SaveManager;

class Entry : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::GameObject>> mainButton;  // shown in order; 0 is continue
  eng::Ref<eng::GameObject> newGameWarning;
  eng::Ref<eng::RectTransform> titleScreen;  // its anchored x below 0.5: the title has arrived
  eng::Ref<eng::GameObject> playerIcon;      // the hero, mirrored until the title arrives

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

  // The saved game can be continued.
  static bool CanContinue(int stageNo, int lifeCount) { return stageNo > 0 && lifeCount >= 0; }

 private:
  eng::Sequence ActivateButtons();
  void ShowButton(size_t index);
  void NewGameReset();
  void LoadFixedLevel(int stageNo, int levelNo, int checkPoint);

  SaveManager* save = nullptr;
  bool buttonsActivated = false;
  bool canClick = false;
};

}  // namespace game
