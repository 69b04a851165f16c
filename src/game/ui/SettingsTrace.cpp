/*
 * Adds a snapshot of the settings to one JSON trace line, reading state without changing it. Focus
 * and bindings are written on every screen. The rest needs an object named "Settings" with a
 * SettingsManager, and is gathered from that manager, from the pages and remap components beside
 * it, and from the global audio, touch and display state.
 */
#include "game/ui/SettingsTrace.h"

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/input/Key.h"
#include "engine/render/Display.h"
#include "engine/ui/Ui.h"
#include "game/core/Bindings.h"
#include "game/core/RunState.h"
#include "game/core/TouchButtons.h"
#include "game/ui/DragButtonHover.h"
#include "game/ui/RemapPage.h"
#include "game/ui/SettingsManager.h"
#include "game/ui/SettingsPages.h"

namespace game {
namespace {

// Asks for the whole hierarchy, so a panel that is active itself but sits under a hidden parent
// reads as false. So does one that is not set.
bool Shown(const eng::Ref<eng::GameObject>& o) {
  return o && o->activeInHierarchy();
}

}  // namespace

void TraceSettings(const eng::World& world, nlohmann::json& line) {
  // Indexing creates the entry if it is absent, and the reference writes straight into the line.
  nlohmann::json& s = line["settings"];
  // The keyboard focus, on any screen: the focused object's name, null while none is shown.
  eng::UiSystem* ui = eng::UiSystem::Current();
  eng::GameObject* focus = ui && ui->focusVisible() ? ui->focused() : nullptr;
  s["focus"] = focus ? nlohmann::json(focus->name()) : nlohmann::json(nullptr);
  if (focus && focus->parent()) s["focusParent"] = focus->parent()->name();

  nlohmann::json& b = s["bindings"];
  for (int a = 0; a < Bindings::kActionCount; ++a) {
    // One array per action, in slot order, so a reader can tell the gamepad key by its position.
    nlohmann::json slots = nlohmann::json::array();
    for (int slot = 0; slot < Bindings::kSlots; ++slot)
      slots.push_back(std::string(eng::KeyName(Bindings::Get(Action(a), slot))));
    b[std::string(Bindings::Name(Action(a)))] = slots;
  }

  eng::GameObject* screen = world.FindByName("Settings");
  auto* manager = screen ? screen->Get<SettingsManager>() : nullptr;
  // On other screens the keys below are absent rather than null or false.
  if (!manager) return;
  s["saved"] = Run().flags.settingsSaved;
  if (auto* pages = screen->Get<SettingsPages>()) s["page"] = pages->shownPage();
  s["saveWarning"] = Shown(manager->saveWarning);
  s["savedText"] = Shown(manager->savedText);
  s["keyboardPanel"] = Shown(manager->keybordPanel);
  s["privacy"] = Shown(manager->privacy);
  if (manager->slider) s["opacity"] = manager->slider->value;
  if (auto* remap = screen->Get<RemapPage>()) {
    // An object with action and slot while a key is awaited, otherwise null.
    s["capture"] = remap->capturing()
                       ? nlohmann::json{{"action", Bindings::Name(remap->captureAction())},
                                        {"slot", remap->captureSlot()}}
                       : nlohmann::json(nullptr);
    if (remap->message) s["message"] = remap->message->text;
  }
  // A touch button picked up with the keys.
  s["holding"] = nullptr;
  // Loops over pointers to the references, so none is copied. If several buttons were held, the
  // last in this order would be the one named.
  for (const eng::Ref<eng::RectTransform>* button :
       {&manager->jumpButton, &manager->shootButton, &manager->dirRight, &manager->dirLeft}) {
    eng::RectTransform* rect = button->get();
    auto* drag = rect ? rect->gameObject().Get<DragButtonHover>() : nullptr;
    if (drag && drag->held()) s["holding"] = rect->gameObject().name();
  }
  s["musicVolume"] = eng::Audio::musicVolume();
  s["effectsVolume"] = eng::Audio::effectsVolume();
  // Indexed by the numeric value of the stored mode, so the order must follow that enumeration,
  // and a new mode needs a name here or the index runs past the end.
  const char* modes[] = {"automatic", "always", "never"};
  s["touchButtons"] = modes[int(TouchButtons::StoredMode())];
  s["fullscreen"] = eng::Display::fullscreen();
  s["integerScale"] = eng::Display::integerScale();
}

}  // namespace game
