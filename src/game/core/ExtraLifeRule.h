#pragma once
// The extra-life rule, shared by the player (on the run score) and the tally (on its total): one
// life each time the score enters a block of 50,000 to 50,000·k + 9,999 (k >= 1); leaving the
// block re-arms the rule. Armed clear, so a score that starts inside a block gives nothing for it.
namespace game {

struct ExtraLifeRule {
  int levelScore = 0;   // the score's count of ten-thousands, while it has 5 to 9 digits
  bool addLife = true;  // the current block has already given its life

  // True when `score` gives a life now.
  bool Check(int score) {
    if (score >= 10000 && score <= 999999999) levelScore = score / 10000;
    if (score >= 50000 && levelScore % 5 == 0) {
      if (addLife) return false;
      addLife = true;
      return true;
    }
    addLife = false;
    return false;
  }
};

}  // namespace game
