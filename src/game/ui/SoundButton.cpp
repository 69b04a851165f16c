#include "game/ui/SoundButton.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"

namespace game {

void SoundButton::Fields(eng::FieldTable<SoundButton>& t) {
  t.Field("soundOnSprite", &SoundButton::soundOnSprite);
  t.Field("soundOffSprite", &SoundButton::soundOffSprite);
  t.Field("soundOnPressed", &SoundButton::soundOnPressed);
  t.Field("soundOffPressed", &SoundButton::soundOffPressed);
  t.Handler("Sound", &SoundButton::Sound);
}

void SoundButton::Start() {
  image = gameObject().Get<eng::Image>();
  button = gameObject().Get<eng::Button>();
  if (!image)
    eng::LogLevelDataError("SoundButton \"" + gameObject().name() + "\": no Image on the object");
}

void SoundButton::Update() {
  float volume = eng::Audio::volume();
  const eng::Sprite* picture = nullptr;
  const eng::Sprite* pressed = nullptr;
  if (volume == 0) {
    picture = soundOffSprite;
    pressed = soundOffPressed;
  } else if (volume == 1) {
    picture = soundOnSprite;
    pressed = soundOnPressed;
  } else {
    return;
  }
  if (button) button->pressedSprite = pressed;
  // While held the button shows its pressed picture and puts this one back on release.
  if (image && !(button && button->pressed())) image->sprite = picture;
}

void SoundButton::Sound() {
  // A press can come before the first frame of a button that was just shown.
  if (!image) image = gameObject().Get<eng::Image>();
  if (!image) return;
  if (image->sprite == soundOffSprite)
    eng::Audio::setVolume(1);
  else if (image->sprite == soundOnSprite)
    eng::Audio::setVolume(0);
}

}  // namespace game
