/*
 * Moves the hero from the horizontal axis, drops crates along a repeating row of spots and
 * displays how many have entered the trigger. Space and the registered DropCrate handler share one
 * drop path; drops and entries are counted separately.
 */
#include "app/SandboxDemo.h"

#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"

namespace app {

void SandboxDemo::Fields(eng::FieldTable<SandboxDemo>& t) {
  t.Field("crate", &SandboxDemo::crate);
  t.Field("label", &SandboxDemo::label);
  t.Field("hero", &SandboxDemo::hero);
  t.Field("dropClip", &SandboxDemo::dropClip);
  t.Handler("DropCrate", &SandboxDemo::DropCrate);
}

void SandboxDemo::Start() {
  ShowCount();
}

void SandboxDemo::Update() {
  eng::GameObject* h = hero.get();
  if (!h) return;
  float x = eng::Input::GetAxisRaw("Horizontal");
  h->setPosition(h->position() + eng::Vec2{x * 1.0f * eng::Time::deltaTime(), 0});
  // Skipped at zero, so an idle hero keeps facing the way it last moved.
  if (x != 0) h->setLocalScale({eng::Sign(x), 1});
  if (auto* anim = h->Get<eng::Animator>()) anim->SetBool("walking", x != 0);
  if (eng::Input::GetKeyDown(eng::Key::Space)) DropCrate();
}

void SandboxDemo::OnTriggerEnter(eng::Collider& other) {
  if (other.gameObject().tag() != "Crate") return;
  ++passed_;
  ShowCount();
}

void SandboxDemo::DropCrate() {
  // Seven spots from -1.5 to 1.5: crates_ 3 gives 0, and 7 wraps back to -1.5. A failed
  // Instantiate leaves the count alone, so the next drop reuses the spot.
  float x = -1.5f + static_cast<float>(crates_ % 7) * 0.5f;
  if (gameObject().world().Instantiate(crate, {x, 1.6f})) ++crates_;
  if (auto* audio = gameObject().Get<eng::AudioSource>()) audio->PlayOneShot(dropClip);
}

void SandboxDemo::ShowCount() {
  if (eng::Text* t = label.get()) t->setText("CRATES THROUGH THE ZONE: " + std::to_string(passed_));
}

}  // namespace app
