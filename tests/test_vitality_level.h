#pragma once
// A level built in code on the whole headless engine, with the game's real templates, sprites,
// animators and sounds: ground, one-way platforms, "Borders" strips, a camera, and the player set
// up as a level sets it up. Shared by the vitality, weapons and food tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/Registry.h"
#include "engine/Runtime.h"
#include "engine/input/Input.h"
#include "game/core/Controller2D.h"
#include "game/core/PlayerController.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"
#include "support/box.h"

namespace vitality_test {

using eng::Vec2;
constexpr Vec2 kPlayerSize{0.2f, 0.4f};
constexpr float kFrame = eng::Time::kFrameStep;

class Level {
 public:
  Level() {
    static const bool registered = (app::RegisterAllComponents(), true);
    (void)registered;
    game::ResetRunState();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tidelark-vitality-XXXXXX").string();
    folder = mkdtemp(pattern.data()) ? pattern : std::string();
    eng::RuntimeOptions options;
    options.headless = true;
    options.dataDir = folder;
    std::string error;
    ready = runtime.Init(options, &error);
    EXPECT_TRUE(ready) << error;
    game::SaveData::ResetForTests();
    auto* camera = world().CreateObject("Main Camera");
    camera->setTag("MainCamera");
    camera->setPosition({1, 0.8f});
    camera->Add<eng::Camera>()->orthographicSize = 1.5f;
  }
  ~Level() {
    world().Clear();
    game::SaveData::ResetForTests();
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;

  eng::World& world() { return runtime.world(); }
  int Layer(const char* name) { return world().NameToLayer(name); }

  eng::GameObject* Box(const char* name, Vec2 center, Vec2 size, const char* layer,
                       const char* tag = "", bool trigger = false) {
    return test_support::AddBox(world(), name, center, size, Layer(layer), tag, trigger);
  }
  // Solid ground whose top edge is at `top`.
  eng::GameObject* Ground(float left, float right, float top = 0, float depth = 1) {
    return Box("Ground", {(left + right) / 2, top - depth / 2}, {right - left, depth}, "Ground",
               "Ground");
  }
  eng::GameObject* Borders(float left, float right, float top) {
    return Box("Borders", {(left + right) / 2, top - 0.1f}, {right - left, 0.2f}, "Items",
               "Borders", true);
  }

  // The player: tag and layer "Player", a kinematic body with a trigger box, a Controller2D on
  // the ground layer, the hero's animator and sounds. `feet` is its bottom edge.
  game::PlayerController* Player(Vec2 feet) {
    auto* o = world().CreateObject("Player");
    o->setTag("Player");
    o->setLayer(Layer("Player"));
    o->setPosition({feet.x, feet.y + kPlayerSize.y / 2});
    o->Add<eng::Rigidbody>()->setType(eng::BodyType::Kinematic);
    auto* box = o->Add<eng::BoxCollider>();
    box->setSize(kPlayerSize);
    box->setTrigger(true);
    auto* c = o->Add<game::Controller2D>();
    c->collisionMask.value = world().GetMask({"Ground"});
    o->Add<eng::SpriteRenderer>();
    o->Add<eng::AudioSource>();
    // The controller is in place before the animator joins, as a loader does it.
    auto animator = std::make_shared<eng::Animator>();
    animator->controller = Find<eng::AnimatorController>("animator", "hero");
    o->AttachComponent(animator, "Animator");
    player = o->Add<game::PlayerController>();
    player->projectile1 = {"items/ThrownHammer"};
    player->projectile2 = {"items/ThrownFireball"};
    player->destroyEffect = {"effects/Break"};
    player->value50 = {"items/Value50"};
    player->value100 = {"items/Value100"};
    player->value200 = {"items/Value200"};
    player->collectClip = Find<eng::AudioClip>("clip", "collect");
    player->shootclip = Find<eng::AudioClip>("clip", "shoot");
    player->tackleClip = Find<eng::AudioClip>("clip", "tackle");
    player->deathClip = Find<eng::AudioClip>("clip", "death");
    player->lifeUpClip = Find<eng::AudioClip>("clip", "lifeup");
    return player;
  }
  eng::GameObject& playerObject() const { return player->gameObject(); }
  eng::Animator& playerAnimator() const { return *playerObject().Get<eng::Animator>(); }

  eng::GameObject* Spawn(const char* templ, Vec2 at) {
    auto* o = world().Instantiate(eng::TemplateRef{templ}, at);
    EXPECT_TRUE(o) << "template " << templ;
    return o;
  }
  template <class T>
  const T* Find(const char* kind, const char* name) {
    std::string error;
    auto* found = static_cast<const T*>(runtime.assets().Find(kind, name, &error));
    EXPECT_TRUE(found) << kind << " " << name << ": " << error;
    return found;
  }
  int Count(const char* name) {
    int n = 0;
    for (auto& o : world().objects())
      if (!o->destroyed() && o->name() == name) ++n;
    return n;
  }

  // --- frames; a key change takes effect in the next frame ---
  void Hold(eng::Key key) { runtime.input().SetKey(key, true); }
  void Release(eng::Key key) { runtime.input().SetKey(key, false); }
  void Frame() {
    world().Frame();
    runtime.input().BeginFrame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      Frame();
  }
  void Seconds(float s) { Frames(int(std::lround(s / kFrame))); }

  std::string folder;
  eng::Runtime runtime;
  bool ready = false;
  game::PlayerController* player = nullptr;
};

}  // namespace vitality_test
