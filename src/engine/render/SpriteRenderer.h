#pragma once
// What game code draws with: sprite renderers, animators and cameras on objects.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/World.h"
#include "engine/render/AnimatorController.h"
#include "engine/render/OrthoCamera.h"
#include "engine/render/Sprite.h"

namespace eng {

// Where an object stood when the current step began, so a picture drawn between two steps can
// place it between the two. Filled by RenderSystem::BeginStep; `step` tells whether it is this
// step's (an object that was not drawn then has no earlier place and is drawn where it is).
struct StepStartPlace {
  Vec2 position;
  std::uint32_t step = 0;
};

class SpriteCatalogue;
class RenderDevice;
class PixelFont;
class LayerRenderer;

// Draws one sprite at its object, mirrored by a negative scale. Higher sorting orders draw on top.
class SpriteRenderer : public Component {
 public:
  const Sprite* sprite = nullptr;
  Color color;
  // Lights the figure's outline in this colour when its alpha is above 0 and the frame has a
  // halo; drawn just under the sprite, faded with it.
  Color halo{1, 1, 1, 0};
  int sortingOrder = 0;
  bool flipX = false;
  StepStartPlace stepStart;  // the engine's
  static void Fields(FieldTable<SpriteRenderer>& t);

 protected:
  void OnAttach() override;
  void OnRemove() override;
};

// Plays a state machine of sprite frames on the object's SpriteRenderer.
class Animator : public Component {
 public:
  const AnimatorController* controller = nullptr;
  static void Fields(FieldTable<Animator>& t);

  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  // 1 normal, 2 twice as fast, 0 holds the frame.
  void setSpeed(float s);
  float speed() const { return speed_; }
  void Play(std::string_view state, float normalizedTime = 0);
  bool IsInState(std::string_view state) const;
  // The parameter names, as level data declared them.
  std::vector<std::string> parameterNames() const;
  // The running state machine (current state, parameter values), or null without a controller.
  const AnimatorState* state() const { return state_ ? &*state_ : nullptr; }

  // Engine: advance by scaled time and show the current frame.
  void Tick(float dt);

 protected:
  void OnAttach() override;
  void OnRemove() override;
  void OnFieldsLoaded() override;

 private:
  void Warn(std::string_view what, std::string_view name) const;
  std::optional<AnimatorState> state_;
  float speed_ = 1;
  mutable std::vector<std::string> warned_;
};

// An orthographic view of the world. The first live camera tagged "MainCamera" is the main one.
class Camera : public Component {
 public:
  float orthographicSize = 1.5f;
  float nearClipPlane = 0.3f;
  Color background{0.45f, 0.7f, 0.95f, 1};
  StepStartPlace stepStart;  // the engine's
  static void Fields(FieldTable<Camera>& t);

  static Camera* main();
  OrthoCamera view() const;
  // (0,0) is the bottom-left of the view, (1,1) the top-right.
  Vec2 ViewportToWorld(Vec2 viewport) const { return view().ViewportToWorld(viewport); }
  // Screen pixels of the 854×480 canvas with y up from the bottom-left.
  Vec2 ScreenToWorld(Vec2 screen) const { return view().ScreenToWorld(screen); }
  Vec2 WorldToScreen(Vec2 world) const { return view().WorldToScreen(world); }

 protected:
  void OnAttach() override;
  void OnRemove() override;
};

// The follow rig: moves its camera towards a target with damping, inside optional bounds.
class CameraFollow : public Behaviour {
 public:
  Ref<GameObject> target;
  Vec2 offset;
  float damping = 0;  // seconds to close most of the gap; 0 snaps
  bool useBounds = false;
  Vec2 boundsMin;
  Vec2 boundsMax;
  // Climbs with the target but never comes back down: what falls behind leaves the view.
  bool riseOnly = false;
  // The world the view may show: along each axis at least as long as the view, the view's edges
  // stay inside it, so nothing past the level's end shows. A map's loader sets it to the map.
  bool keepViewInArea = false;
  Rect viewArea;
  static void Fields(FieldTable<CameraFollow>& t);
  void LateUpdate() override;
  void Start() override;

 private:
  Vec2 InViewArea(Vec2 centre) const;
  Vec2 velocity_;
};

// Draws everything each frame: world sprites and map layers by sorting order (a layer before the
// sprites of its order), then the UI.
class RenderSystem : public WorldSystem {
 public:
  RenderSystem(RenderDevice& device, SpriteCatalogue& sprites, const PixelFont* font);
  ~RenderSystem() override;
  static RenderSystem* Current();

  void AfterLateUpdate(World& world) override;  // animators advance
  // Before each step: keeps where every drawn sprite and the cameras stand.
  void BeginStep();
  // `alpha` below 1 draws the world that far between the place each object had when the step
  // began and the one it has now (a picture between two steps); 1 draws it as it is. The UI is
  // always drawn as it is.
  void Draw(World& world, float alpha = 1);
  // A move longer than this in one step is a jump (a respawn, a cut), never drawn half-way.
  static constexpr float kTeleportDistance = 1.0f;
  // Pictures drawn since the last step began, and the alpha of the last one.
  int picturesThisStep() const { return pictures_; }
  float lastAlpha() const { return lastAlpha_; }
  // The same, for the gap before the step now running (what the trace shows).
  int picturesBeforeStep() const { return picturesBefore_; }
  float alphaBeforeStep() const { return alphaBefore_; }
  RenderDevice& device() { return device_; }
  const PixelFont* font() const { return font_; }
  SpriteCatalogue& sprites() { return sprites_; }

  // Components register themselves so drawing needs no scene search.
  void Add(SpriteRenderer* r) { renderers_.push_back(r); }
  void Remove(SpriteRenderer* r);
  void Add(Animator* a) { animators_.push_back(a); }
  void Remove(Animator* a);
  void Add(LayerRenderer* l) { layers_.push_back(l); }
  void Remove(LayerRenderer* l);
  void Add(Camera* c) { cameras_.push_back(c); }
  void Remove(Camera* c);
  Camera* MainCamera() const;
  // Extra drawing passes (tile layers, UI), in the order added; layer < 0 draws before sprites.
  struct Pass {
    int order;
    std::function<void(RenderDevice&, const OrthoCamera&)> draw;
  };
  void AddPass(int order, std::function<void(RenderDevice&, const OrthoCamera&)> draw);

 private:
  RenderDevice& device_;
  SpriteCatalogue& sprites_;
  const PixelFont* font_;
  std::vector<SpriteRenderer*> renderers_;
  std::vector<SpriteRenderer*> sorted_;
  std::vector<Animator*> animators_;
  std::vector<LayerRenderer*> layers_;  // map layers, sorted with the sprites
  std::vector<LayerRenderer*> sortedLayers_;
  std::vector<Camera*> cameras_;
  std::vector<Pass> passes_;
  std::uint32_t step_ = 0;
  int pictures_ = 0;
  float lastAlpha_ = 1;
  int picturesBefore_ = 0;
  float alphaBefore_ = 1;
};

template <>
struct FieldCodec<const Sprite*> {
  static bool Read(const Json& v, const Sprite*& out, LoadContext& ctx, std::string& err);
};
template <>
struct FieldCodec<const AnimatorController*> {
  static bool Read(const Json& v, const AnimatorController*& out, LoadContext& ctx,
                   std::string& err);
};

void RegisterRenderComponents();

}  // namespace eng
