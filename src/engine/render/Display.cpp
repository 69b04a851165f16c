/*
 * Applies the player's window choices to the render device and saves them in the preferences. The
 * state is static, so the whole program shares one display. The device pointer may be null, and
 * each use checks for that; SetDevice has to come before ApplyStored for the stored values to
 * reach a window. Key toggles go through setFullscreen, so they are saved too.
 */
#include "engine/render/Display.h"

#include "engine/platform/Preferences.h"
#include "engine/render/RenderDevice.h"

namespace eng {

void Display::SetDevice(RenderDevice* device) {
  device_ = device;
}

void Display::ApplyStored() {
  Preferences& prefs = Prefs();
  integerScale_ = prefs.GetInt("integerScale", 1) != 0;
  if (!device_) return;
  device_->SetScaleMode(integerScale_ ? ScaleMode::IntegerWhenFits : ScaleMode::Fit);
  bool full = prefs.GetInt("fullscreen", 0) != 0;
  // Switches only when the window is not already in the stored mode.
  if (full != device_->IsFullscreen()) device_->SetFullscreen(full);
}

bool Display::fullscreen() {
  return device_ && device_->IsFullscreen();
}

void Display::setFullscreen(bool on) {
  if (device_) device_->SetFullscreen(on);
  // What the window could do is stored, so a refused switch is not tried at every launch.
  Prefs().SetInt("fullscreen", fullscreen() ? 1 : 0);
  Prefs().Save();
}

bool Display::integerScale() {
  return integerScale_;
}

void Display::setIntegerScale(bool on) {
  integerScale_ = on;
  if (device_) device_->SetScaleMode(on ? ScaleMode::IntegerWhenFits : ScaleMode::Fit);
  Prefs().SetInt("integerScale", on ? 1 : 0);
  Prefs().Save();
}

bool Display::IsFullscreenChord(const InputState& input) {
  return input.GetKeyDown(Key::Enter) &&
         (input.GetKey(Key::LeftAlt) || input.GetKey(Key::RightAlt));
}

bool Display::HandleKeys(const InputState& input) {
  if (!input.GetKeyDown(Key::F11) && !IsFullscreenChord(input)) return false;
  setFullscreen(!fullscreen());
  return true;
}

}  // namespace eng
