/*
 * Shows the sound and screen options and passes each change on to the part of the game that owns
 * it. Handlers apply the change first and then call Refresh, which reads the state back and
 * rewrites the labels. Only the two volumes are written to the preferences here; the other rows go
 * through setters of Display, TouchButtons and Ghosts, and the sound switch through Audio.
 */
#include "game/ui/DisplaySettings.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/FieldCodecs.h"
#include "engine/platform/NumberText.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Display.h"
#include "game/core/Ghosts.h"
#include "game/core/RunState.h"
#include "game/core/TouchButtons.h"

namespace game {
namespace {

void SetText(const eng::Ref<eng::Text>& t, const std::string& text) {
  if (t) t->setText(text);
}

// Rounds to the nearest whole percent instead of cutting off: 0.696 gives 70, not 69.
int Percent(float volume) {
  return int(std::lround(volume * 100));
}

}  // namespace

void DisplaySettings::Fields(eng::FieldTable<DisplaySettings>& t) {
  t.Field("music", &DisplaySettings::music);
  t.Field("effects", &DisplaySettings::effects);
  t.Field("musicValue", &DisplaySettings::musicValue);
  t.Field("effectsValue", &DisplaySettings::effectsValue);
  t.Field("soundText", &DisplaySettings::soundText);
  t.Field("touchModeText", &DisplaySettings::touchModeText);
  t.Field("fullscreenText", &DisplaySettings::fullscreenText);
  t.Field("integerScaleText", &DisplaySettings::integerScaleText);
  t.Field("ghostText", &DisplaySettings::ghostText);
  t.Handler("MusicChanged", &DisplaySettings::MusicChanged);
  t.Handler("EffectsChanged", &DisplaySettings::EffectsChanged);
  t.Handler("ToggleSound", &DisplaySettings::ToggleSound);
  t.Handler("CycleTouchMode", &DisplaySettings::CycleTouchMode);
  t.Handler("ToggleFullscreen", &DisplaySettings::ToggleFullscreen);
  t.Handler("ToggleIntegerScale", &DisplaySettings::ToggleIntegerScale);
  t.Handler("ToggleGhost", &DisplaySettings::ToggleGhost);
}

void DisplaySettings::Start() {
  // The sliders show the volumes in force; setting them calls the handlers, which store the same.
  if (music) music->setValue(float(Percent(eng::Audio::musicVolume())));
  if (effects) effects->setValue(float(Percent(eng::Audio::effectsVolume())));
  // Still needed after the sliders' handlers: it fills the rows when a slider is missing, and once
  // both sliders hold their final values.
  Refresh();
}

void DisplaySettings::Update() {
  // F11 can change the window while this page is open.
  if (eng::Display::fullscreen() != fullscreenShown_) Refresh();
}

void DisplaySettings::MusicChanged() {
  if (!music) return;
  eng::Audio::setMusicVolume(music->value / 100.0f);
  // Stores the volume read back from the audio engine, not the slider's number: a slider at 70
  // sets 0.7, which is saved as 70.
  eng::Prefs().SetInt("musicVolume", Percent(eng::Audio::musicVolume()));
  eng::Prefs().Save();
  Refresh();
}

void DisplaySettings::EffectsChanged() {
  if (!effects) return;
  eng::Audio::setEffectsVolume(effects->value / 100.0f);
  eng::Prefs().SetInt("effectsVolume", Percent(eng::Audio::effectsVolume()));
  eng::Prefs().Save();
  Refresh();
}

// Any volume other than 0 counts as on. Switching back on gives full volume, not the earlier
// level: 0.5 goes to 0, then to 1.
void DisplaySettings::ToggleSound() {
  // The same switch as the sound button of the pause screen: the master volume, not stored.
  eng::Audio::setVolume(eng::Audio::volume() == 0 ? 1 : 0);
  Refresh();
}

void DisplaySettings::CycleTouchMode() {
  // Steps through the modes by number and wraps: 0, 1, 2, then (2 + 1) % 3 = 0. A further mode
  // needs a new divisor here and a new name in Refresh.
  TouchButtons::StoreMode(TouchMode((int(TouchButtons::StoredMode()) + 1) % 3));
  Refresh();
}

void DisplaySettings::ToggleFullscreen() {
  eng::Display::setFullscreen(!eng::Display::fullscreen());
  Refresh();
}

void DisplaySettings::ToggleIntegerScale() {
  eng::Display::setIntegerScale(!eng::Display::integerScale());
  Refresh();
}

void DisplaySettings::ToggleGhost() {
  Ghosts::SetEnabled(!Ghosts::Enabled());
  Refresh();
}

void DisplaySettings::Refresh() {
  // The volume labels follow the sliders, so without its slider a label keeps its text.
  if (music) SetText(musicValue, eng::IntToText(int(music->value)));
  if (effects) SetText(effectsValue, eng::IntToText(int(effects->value)));
  SetText(soundText, eng::Audio::volume() == 0 ? "OFF" : "ON");
  // Indexed by the stored mode's number, so the names must stay in the order of the enum.
  const char* modes[] = {"AUTOMATIC", "ALWAYS", "NEVER"};
  SetText(touchModeText, modes[int(TouchButtons::StoredMode())]);
  // Update compares against this value; recording it here keeps the page from refreshing again
  // every frame.
  fullscreenShown_ = eng::Display::fullscreen();
  SetText(fullscreenText, fullscreenShown_ ? "ON" : "OFF");
  SetText(integerScaleText, eng::Display::integerScale() ? "ON" : "OFF");
  SetText(ghostText, Ghosts::Enabled() ? "ON" : "OFF");
}

}  // namespace game
