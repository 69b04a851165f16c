/*
 * Each press reads the stored assist settings afresh, changes one value, stores the whole set and
 * redraws. The page keeps no copy of its own, so its labels show what storage holds after the
 * press, not what was asked for. Start draws once, so the rows are right before the first press.
 */
#include "game/ui/AssistPage.h"

#include "engine/core/FieldCodecs.h"
#include "engine/platform/NumberText.h"
#include "game/core/Assist.h"

namespace game {

void AssistPage::Fields(eng::FieldTable<AssistPage>& t) {
  t.Field("speedText", &AssistPage::speedText);
  t.Field("drainText", &AssistPage::drainText);
  t.Field("skipText", &AssistPage::skipText);
  t.Field("note", &AssistPage::note);
  t.Handler("CycleSpeed", &AssistPage::CycleSpeed);
  t.Handler("ToggleDrain", &AssistPage::ToggleDrain);
  t.Handler("ToggleSkip", &AssistPage::ToggleSkip);
}

void AssistPage::Start() {
  Refresh();
}

void AssistPage::CycleSpeed() {
  AssistSettings s = Assist::Stored();
  // The order of the speeds belongs to Assist; this page only passes in the current percentage.
  s.speedPercent = Assist::NextSpeed(s.speedPercent);
  Assist::Store(s);
  Refresh();
}

void AssistPage::ToggleDrain() {
  AssistSettings s = Assist::Stored();
  s.drainOff = !s.drainOff;
  Assist::Store(s);
  Refresh();
}

void AssistPage::ToggleSkip() {
  AssistSettings s = Assist::Stored();
  s.skipOffer = !s.skipOffer;
  Assist::Store(s);
  Refresh();
}

void AssistPage::Refresh() {
  const AssistSettings s = Assist::Stored();
  if (speedText) speedText->setText(eng::IntToText(s.speedPercent) + " %");
  // The row asks "vitality drain": on is the game as made.
  if (drainText) drainText->setText(s.drainOff ? "OFF" : "ON");
  if (skipText) skipText->setText(s.skipOffer ? "ON" : "OFF");
  // The order of the tests matters: Assisting() outranks the skip offer, so the skip line appears
  // only when Assisting() is false.
  if (note)
    note->setText(s.Assisting() ? "A LEVEL CLEARED WITH HELP KEEPS NO RECORD"
                  : s.skipOffer ? "A SKIPPED LEVEL KEEPS NO RECORD"
                                : "ALL OFF: THE GAME AS MADE");
}

}  // namespace game
