#pragma once
// The sandbox scene's one behaviour: shows the engine at work. A trigger zone counts the crates
// that fall through it, the button drops another crate with a sound, arrows move the hero.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/FieldCodecs.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Ui.h"

namespace app {

class SandboxDemo : public eng::Behaviour {
 public:
  eng::TemplateRef crate;
  eng::Ref<eng::Text> label;
  eng::Ref<eng::GameObject> hero;
  const eng::AudioClip* dropClip = nullptr;
  static void Fields(eng::FieldTable<SandboxDemo>& t);

  void Start() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void DropCrate();

 private:
  void ShowCount();
  int crates_ = 0;
  int passed_ = 0;
};

}  // namespace app
