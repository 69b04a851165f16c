#pragma once
// A small level built in code for the player's tests: ground boxes, slopes drawn as polygons,
// one-way platforms, ice zones, a guide track, and a player set up as a level would set it up.
// Headless: a physics system and scripted input, no window.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "box.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Preferences.h"
#include "engine/render/SpriteRenderer.h"
#include "expected_log.h"
#include "game/core/Controller2D.h"
#include "game/core/PlayerController.h"
#include "game/core/RunState.h"

namespace player_test {

using eng::Vec2;

// The hero's box: 0.2 wide, 0.4 tall.
constexpr Vec2 kPlayerSize{0.2f, 0.4f};
constexpr float kSkin = game::RaycastController::skinWidth;
constexpr float kFrame = eng::Time::kFrameStep;

// The player's animator parameters, with one still frame: enough to read them back.
inline const eng::AnimatorController& HeroAnimator() {
  static const eng::AnimatorController controller = *eng::AnimatorController::FromJson(
      R"({"atlas": "hero",
          "parameters": [{"name": "jumping", "type": "bool"}, {"name": "walking", "type": "bool"},
                         {"name": "shooting", "type": "bool"}, {"name": "tackled", "type": "bool"},
                         {"name": "skating", "type": "bool"}, {"name": "slowSkating", "type": "bool"},
                         {"name": "death", "type": "trigger"}, {"name": "redDeath", "type": "trigger"},
                         {"name": "blueDeath", "type": "trigger"}],
          "states": [{"name": "Idle", "frames": ["idle_0"]}]})",
      "test hero animator");
  return controller;
}

class Level {
 public:
  Level() {
    eng::Time::Reset();
    game::ResetRunState();
    eng::Input::SetState(&input);
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tidelark-player-XXXXXX").string();
    prefsFolder = mkdtemp(pattern.data()) ? pattern : std::string();
    eng::ResetPrefsForTests(prefsFolder);
    world.AddSystem(&physics);
    for (const char* name : {"Player", "Ground", "SelfCollision", "Items"})
      world.AddLayer(name);
    playerLayer = world.NameToLayer("Player");
    groundLayer = world.NameToLayer("Ground");
    trackLayer = world.NameToLayer("SelfCollision");
    itemsLayer = world.NameToLayer("Items");
    // The guide track meets nothing; it is only there for the camera target's ray.
    for (int layer = 0; layer < 32; ++layer)
      physics.SetLayersCollide(trackLayer, layer, false);
  }
  ~Level() {
    if (playerStart) playerStart->Dismiss();  // the player never had a frame to start in
    playerStart.reset();
    world.Clear();
    eng::Input::SetState(nullptr);
    eng::ResetPrefsForTests();
    if (!prefsFolder.empty()) std::filesystem::remove_all(prefsFolder);
  }
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;

  eng::GameObject* Box(const char* name, Vec2 center, Vec2 size, int layer, const char* tag = "",
                       bool trigger = false) {
    return test_support::AddBox(world, name, center, size, layer, tag, trigger);
  }
  // Solid ground whose top edge is at `top`.
  eng::GameObject* Ground(float left, float right, float top = 0, float depth = 1) {
    return Box("Ground", {(left + right) / 2, top - depth / 2}, {right - left, depth}, groundLayer,
               "Ground");
  }
  eng::GameObject* Wall(float left, float width = 0.5f, float height = 2) {
    return Box("Wall", {left + width / 2, height / 2}, {width, height}, groundLayer, "Ground");
  }
  // A rising slope from `footX` on the ground line y = 0, at `degrees`, up to `height`, then a
  // flat top `plateau` long. Falling instead (right to left) when `rising` is false.
  eng::GameObject* Slope(float footX, float degrees, float height, float plateau = 2,
                         bool rising = true) {
    float run = height / std::tan(degrees * eng::kDeg2Rad);
    auto* o = world.CreateObject("Slope");
    o->setLayer(groundLayer);
    o->setTag("Ground");
    // The outline is set before the collider joins the physics world, which needs its points.
    auto poly = std::make_shared<eng::PolygonCollider>();
    if (rising)
      poly->points = {{footX, 0},
                      {footX + run + plateau, 0},
                      {footX + run + plateau, height},
                      {footX + run, height}};
    else  // the slope falls to the right, towards footX
      poly->points = {{footX - run - plateau, 0},
                      {footX, 0},
                      {footX - run, height},
                      {footX - run - plateau, height}};
    o->AttachComponent(poly, "PolygonCollider");
    return o;
  }
  eng::GameObject* Platform(float left, float right, float top, float thickness = 0.1f) {
    return Box("Platform", {(left + right) / 2, top - thickness / 2}, {right - left, thickness},
               groundLayer, "Platform");
  }
  eng::GameObject* IceZone(float left, float right, float height = 1) {
    return Box("IceZone", {(left + right) / 2, height / 2}, {right - left, height}, itemsLayer,
               "IceZone", true);
  }
  eng::GameObject* Track(float left, float right, float top) {
    return Box("Track", {(left + right) / 2, top - 0.05f}, {right - left, 0.1f}, trackLayer);
  }

  // A box that moves itself with a Controller2D, standing with its bottom edge at `feet`.
  game::Controller2D* Mover(Vec2 feet, Vec2 size = kPlayerSize, int rays = 4) {
    auto* o = world.CreateObject("Mover");
    o->setLayer(playerLayer);
    o->setPosition({feet.x, feet.y + size.y / 2});
    o->Add<eng::BoxCollider>()->setSize(size);
    auto* c = o->Add<game::Controller2D>();
    c->collisionMask.value = world.GetMask({"Ground"});
    c->horizontalRayCount = rays;
    c->verticalRayCount = rays;
    world.Frame();  // starts the controller
    return c;
  }

  // The player as a level sets it up: tag and layer "Player", a kinematic body with a trigger box
  // (so it hears the ice zones), a Controller2D on the ground layers. `feet` is its bottom edge.
  game::PlayerController* Player(Vec2 feet) {
    auto* o = world.CreateObject("Player");
    o->setTag("Player");
    o->setLayer(playerLayer);
    o->setPosition({feet.x, feet.y + kPlayerSize.y / 2});
    o->Add<eng::Rigidbody>()->setType(eng::BodyType::Kinematic);
    auto* box = o->Add<eng::BoxCollider>();
    box->setSize(kPlayerSize);
    box->setTrigger(true);
    auto* c = o->Add<game::Controller2D>();
    c->collisionMask.value = world.GetMask({"Ground"});
    o->Add<eng::AudioSource>();
    auto animator = std::make_shared<eng::Animator>();
    animator->controller = &HeroAnimator();
    o->AttachComponent(animator, "Animator");
    player = o->Add<game::PlayerController>();
    // These tests build the player bare: no templates to throw, break or score with, which it
    // reports when it starts, at the next frame.
    playerStart = std::make_unique<test_support::ExpectedLog>(std::vector<std::string>{
        "PlayerController.projectile1 is not set", "PlayerController.projectile2 is not set",
        "PlayerController.destroyEffect is not set", "PlayerController.value50 is not set",
        "PlayerController.value100 is not set", "PlayerController.value200 is not set"});
    return player;
  }
  eng::GameObject& playerObject() const { return player->gameObject(); }
  const game::CollisionInfo& collisions() const {
    return playerObject().Get<game::Controller2D>()->collisions;
  }
  // Bottom edge of the player's box.
  float Feet() const { return playerObject().position().y - kPlayerSize.y / 2; }
  float X() const { return playerObject().position().x; }

  // --- scripted input: a key change takes effect in the next frame ---
  void Hold(eng::Key key) { input.SetKey(key, true); }
  void Release(eng::Key key) { input.SetKey(key, false); }
  void Frame() {
    world.Frame();
    input.BeginFrame();
    playerStart.reset();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      Frame();
  }
  void Seconds(float s) { Frames(int(std::lround(s / kFrame))); }
  // Presses a key for exactly one frame.
  void Tap(eng::Key key) {
    Hold(key);
    Frame();
    Release(key);
  }

  eng::InputState input;
  eng::PhysicsSystem physics;
  eng::World world;
  std::string prefsFolder;
  game::PlayerController* player = nullptr;
  std::unique_ptr<test_support::ExpectedLog> playerStart;
  int playerLayer = 0, groundLayer = 0, trackLayer = 0, itemsLayer = 0;
};

}  // namespace player_test
