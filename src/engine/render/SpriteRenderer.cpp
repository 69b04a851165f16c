/*
 * Connects scene components to the render device: sprites, animators, cameras and layers add
 * themselves to the current RenderSystem when attached and leave it when removed. After the late
 * updates, animators advance and write their current frame into the SpriteRenderer on the same
 * object. BeginStep stamps the starting positions of shown sprites and cameras, and Draw then
 * blends from those to the present positions by alpha. Draw sorts sprites and layers separately
 * and merges them by sortingOrder into one back-to-front sequence between the negative and
 * non-negative passes.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldCodecs.h"
#include "engine/render/Atlas.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/TileLayerRenderer.h"

namespace eng {
namespace {
// Set by the RenderSystem constructor and cleared by its destructor. While it is null, the attach
// and remove hooks below do nothing.
RenderSystem* g_render = nullptr;
}

// Null and the empty string both mean "no sprite" and succeed. A value of the wrong type leaves
// `out` untouched, while a failed lookup sets it to null and returns false.
bool FieldCodec<const Sprite*>::Read(const Json& v, const Sprite*& out, LoadContext& ctx,
                                     std::string& err) {
  if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) {
    out = nullptr;
    return true;
  }
  if (!v.is_string()) {
    err = "expected a sprite name \"atlas/frame\"";
    return false;
  }
  out = static_cast<const Sprite*>(ctx.FindAsset("sprite", v.get<std::string>(), err));
  return out != nullptr;
}

// Only null means "no animator" here; unlike for sprites, an empty string goes on to the asset
// lookup.
bool FieldCodec<const AnimatorController*>::Read(const Json& v, const AnimatorController*& out,
                                                 LoadContext& ctx, std::string& err) {
  if (v.is_null()) {
    out = nullptr;
    return true;
  }
  if (!v.is_string()) {
    err = "expected an animator name";
    return false;
  }
  out =
      static_cast<const AnimatorController*>(ctx.FindAsset("animator", v.get<std::string>(), err));
  return out != nullptr;
}

// ---------------------------------------------------------------- SpriteRenderer

void SpriteRenderer::Fields(FieldTable<SpriteRenderer>& t) {
  t.Field("sprite", &SpriteRenderer::sprite);
  t.Field("color", &SpriteRenderer::color);
  t.Field("sortingOrder", &SpriteRenderer::sortingOrder);
  t.Field("flipX", &SpriteRenderer::flipX);
}

// The system holds plain pointers, so this registration has to be undone by OnRemove before the
// component goes away.
void SpriteRenderer::OnAttach() {
  if (g_render) g_render->Add(this);
}

void SpriteRenderer::OnRemove() {
  if (g_render) g_render->Remove(this);
}

// ---------------------------------------------------------------- Animator

void Animator::Fields(FieldTable<Animator>& t) {
  t.Field("controller", &Animator::controller);
}

// Also builds the playback state, so a controller assigned before attaching works without a field
// load.
void Animator::OnAttach() {
  if (g_render) g_render->Add(this);
  OnFieldsLoaded();
}

void Animator::OnRemove() {
  if (g_render) g_render->Remove(this);
}

// Makes a new state only when there is none or it belongs to another controller, so a repeated
// call does not restart a running animation. The new state gets speed_ again, because setSpeed may
// have been called before it existed.
void Animator::OnFieldsLoaded() {
  if (controller && (!state_ || &state_->Controller() != controller)) {
    state_.emplace(*controller);
    state_->SetSpeed(speed_);
  }
}

// Logs each pair of kind and name once per animator; otherwise a script setting a missing
// parameter every frame would flood the log.
void Animator::Warn(std::string_view what, std::string_view name) const {
  std::string key = std::string(what) + ":" + std::string(name);
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.push_back(key);
  LogLevelDataError("object \"" + gameObject().name() + "\": Animator has no " + std::string(what) +
                    " \"" + std::string(name) + "\"");
}

void Animator::SetBool(std::string_view name, bool value) {
  if (state_ && !state_->SetBool(name, value)) Warn("bool parameter", name);
}

bool Animator::GetBool(std::string_view name) const {
  return state_ && state_->GetBool(name);
}

void Animator::SetTrigger(std::string_view name) {
  if (state_ && !state_->SetTrigger(name)) Warn("trigger", name);
}

void Animator::ResetTrigger(std::string_view name) {
  if (state_) state_->ResetTrigger(name);
}

// Negative speeds and NaN become 0, since neither passes the comparison. The value is kept even
// without a state, for OnFieldsLoaded to apply later.
void Animator::setSpeed(float s) {
  speed_ = s > 0 ? s : 0;
  if (state_) state_->SetSpeed(speed_);
}

void Animator::Play(std::string_view stateName, float normalizedTime) {
  if (state_ && !state_->Play(stateName, normalizedTime)) Warn("state", stateName);
}

bool Animator::IsInState(std::string_view stateName) const {
  return state_ && state_->IsName(stateName);
}

std::vector<std::string> Animator::parameterNames() const {
  std::vector<std::string> names;
  if (controller)
    for (auto& p : controller->Parameters())
      names.push_back(p.name);
  return names;
}

void Animator::Tick(float dt) {
  if (!state_) return;
  state_->Update(dt);
  // When the state has no current sprite, the renderer keeps the one it last had.
  if (const Sprite* s = state_->CurrentSprite())
    if (auto* r = gameObject().Get<SpriteRenderer>()) r->sprite = s;
}

// ---------------------------------------------------------------- Camera

void Camera::Fields(FieldTable<Camera>& t) {
  t.Field("orthographicSize", &Camera::orthographicSize);
  t.Field("nearClipPlane", &Camera::nearClipPlane);
  t.Field("background", &Camera::background);
}

Camera* Camera::main() {
  return g_render ? g_render->MainCamera() : nullptr;
}

OrthoCamera Camera::view() const {
  OrthoCamera v;
  v.position = gameObject().position();
  v.orthographicSize = orthographicSize;
  v.nearClip = nearClipPlane;
  return v;
}

void Camera::OnAttach() {
  if (g_render) g_render->Add(this);
}

void Camera::OnRemove() {
  if (g_render) g_render->Remove(this);
}

// ---------------------------------------------------------------- CameraFollow

void CameraFollow::Fields(FieldTable<CameraFollow>& t) {
  t.Field("target", &CameraFollow::target);
  t.Field("offset", &CameraFollow::offset);
  t.Field("damping", &CameraFollow::damping);
  t.Field("useBounds", &CameraFollow::useBounds);
  t.Field("boundsMin", &CameraFollow::boundsMin);
  t.Field("boundsMax", &CameraFollow::boundsMax);
  t.Field("riseOnly", &CameraFollow::riseOnly);
}

// Jumps straight to the target, so the first view does not glide in from where the camera was
// placed.
void CameraFollow::Start() {
  if (GameObject* t = target.get()) gameObject().setPosition(InViewArea(t->position() + offset));
}

// Keeps the whole view inside viewArea by limiting its centre. With an area from x = 0 to 20 and a
// view 8 wide, half.x is 4 and the centre stays between 4 and 16.
Vec2 CameraFollow::InViewArea(Vec2 centre) const {
  const Camera* camera = gameObject().Get<Camera>();
  if (!keepViewInArea || !camera) return centre;
  const Vec2 half = camera->view().WorldBounds().Size() * 0.5f;
  // An area narrower than the view along an axis leaves that axis alone.
  if (viewArea.Size().x >= 2 * half.x)
    centre.x = Clamp(centre.x, viewArea.min.x + half.x, viewArea.max.x - half.x);
  if (viewArea.Size().y >= 2 * half.y)
    centre.y = Clamp(centre.y, viewArea.min.y + half.y, viewArea.max.y - half.y);
  return centre;
}

void CameraFollow::LateUpdate() {
  GameObject* t = target.get();
  if (!t) return;
  Vec2 goal = t->position() + offset;
  Vec2 at = gameObject().position();
  float dt = Time::deltaTime();
  // velocity_ carries the smoothing speed from one frame to the next, separately per axis; with
  // zero or negative damping the camera sits on the goal.
  Vec2 next = damping > 0 ? Vec2{SmoothDamp(at.x, goal.x, velocity_.x, damping, dt),
                                 SmoothDamp(at.y, goal.y, velocity_.y, damping, dt)}
                          : goal;
  // The limits come after smoothing, so they hold for the final position. If a maximum lies below
  // its minimum, the minimum serves as both: 5 and 2 pin the axis to 5.
  if (useBounds) {
    next.x = Clamp(next.x, boundsMin.x, std::max(boundsMin.x, boundsMax.x));
    next.y = Clamp(next.y, boundsMin.y, std::max(boundsMin.y, boundsMax.y));
  }
  if (riseOnly) next.y = std::max(next.y, at.y);
  gameObject().setPosition(InViewArea(next));
}

// ---------------------------------------------------------------- RenderSystem

RenderSystem::RenderSystem(RenderDevice& device, SpriteCatalogue& sprites, const PixelFont* font)
    : device_(device), sprites_(sprites), font_(font) {
  g_render = this;
  renderers_.reserve(1024);
  sorted_.reserve(1024);
  layers_.reserve(32);
  sortedLayers_.reserve(32);
}

// The check keeps an older system's destruction from clearing the pointer to a newer one.
RenderSystem::~RenderSystem() {
  if (g_render == this) g_render = nullptr;
}

RenderSystem* RenderSystem::Current() {
  return g_render;
}

// Erasing keeps the others in their order, which decides ties in the draw sort and, for cameras,
// which one MainCamera finds first.
void RenderSystem::Remove(SpriteRenderer* r) {
  renderers_.erase(std::remove(renderers_.begin(), renderers_.end(), r), renderers_.end());
}
void RenderSystem::Remove(Animator* a) {
  animators_.erase(std::remove(animators_.begin(), animators_.end(), a), animators_.end());
}
void RenderSystem::Remove(LayerRenderer* l) {
  layers_.erase(std::remove(layers_.begin(), layers_.end(), l), layers_.end());
}
void RenderSystem::Remove(Camera* c) {
  cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), c), cameras_.end());
}

// An active camera tagged MainCamera wins; failing that, the first active one is used. Null when
// no camera is active.
Camera* RenderSystem::MainCamera() const {
  for (auto* c : cameras_)
    if (c->isActiveAndEnabled() && c->gameObject().tag() == "MainCamera") return c;
  for (auto* c : cameras_)
    if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

void RenderSystem::AddPass(int order, std::function<void(RenderDevice&, const OrthoCamera&)> draw) {
  passes_.push_back({order, std::move(draw)});
  // Stable, so passes with the same order run in the order they were added.
  std::stable_sort(passes_.begin(), passes_.end(),
                   [](const Pass& a, const Pass& b) { return a.order < b.order; });
}

void RenderSystem::AfterLateUpdate(World&) {
  float dt = Time::deltaTime();
  // Indexing with a fresh size check stays valid if a Tick makes the list grow, where iterators
  // could dangle.
  for (size_t i = 0; i < animators_.size(); ++i)
    if (animators_[i]->isActiveAndEnabled()) animators_[i]->Tick(dt);
}

void RenderSystem::BeginStep() {
  // A copy per object and step; what is not drawn now keeps an old stamp and will not be
  // interpolated from where it was hidden.
  ++step_;
  if (step_ == 0) step_ = 1;  // 0 marks "never kept"
  for (auto* r : renderers_)
    if (r->sprite && r->isActiveAndEnabled()) r->stepStart = {r->gameObject().position(), step_};
  for (auto* c : cameras_)
    if (c->isActiveAndEnabled()) c->stepStart = {c->gameObject().position(), step_};
  picturesBefore_ = pictures_;
  alphaBefore_ = pictures_ > 0 ? lastAlpha_ : 1;
  pictures_ = 0;
}

namespace {

// Blends from the step's start to the present place: from x = 10 to 14 at alpha 0.25 gives 11. An
// object without this step's stamp, or one that moved further than kTeleportDistance, is shown
// where it is now, so it does not streak across the screen.
Vec2 DrawnPlace(const StepStartPlace& start, std::uint32_t step, Vec2 now, float alpha) {
  if (alpha >= 1 || start.step != step) return now;
  Vec2 move = now - start.position;
  if (move.x * move.x + move.y * move.y >
      RenderSystem::kTeleportDistance * RenderSystem::kTeleportDistance)
    return now;
  return start.position + move * alpha;
}

}  // namespace

void RenderSystem::Draw(World&, float alpha) {
  // Written as a negation so that NaN also becomes 0.
  if (!(alpha >= 0)) alpha = 0;
  alpha = std::min(alpha, 1.0f);
  ++pictures_;
  lastAlpha_ = alpha;
  Camera* cam = MainCamera();
  OrthoCamera view = cam ? cam->view() : OrthoCamera{};
  if (cam) view.position = DrawnPlace(cam->stepStart, step_, view.position, alpha);
  sorted_.clear();
  for (auto* r : renderers_)
    if (r->sprite && r->isActiveAndEnabled()) sorted_.push_back(r);
  std::stable_sort(sorted_.begin(), sorted_.end(), [](SpriteRenderer* a, SpriteRenderer* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  sortedLayers_.clear();
  for (auto* l : layers_)
    if (l->isActiveAndEnabled()) sortedLayers_.push_back(l);
  std::stable_sort(
      sortedLayers_.begin(), sortedLayers_.end(),
      [](LayerRenderer* a, LayerRenderer* b) { return a->sortingOrder < b->sortingOrder; });
  // Whatever lies under the topmost layer that hides the whole canvas is not drawn.
  size_t layer = 0;
  bool covered = false;
  int coverOrder = 0;
  // Searches from the top down. With layers at -10, 0 and 5 where only the one at 0 covers,
  // drawing starts at that layer and sprites below order 0 are skipped.
  for (size_t k = sortedLayers_.size(); k-- > 0;)
    if (sortedLayers_[k]->CoversCanvas(device_, view)) {
      layer = k;
      covered = true;
      coverOrder = sortedLayers_[k]->sortingOrder;
      break;
    }
  // The background colour shows only where nothing opaque lies over it.
  device_.BeginFrame(cam ? cam->background : Color{0, 0, 0, 1}, covered);
  size_t pass = 0;
  for (; pass < passes_.size() && passes_[pass].order < 0; ++pass)
    passes_[pass].draw(device_, view);
  for (auto* r : sorted_) {
    if (covered && r->sortingOrder < coverOrder) continue;
    // Merges the two sorted lists: layers up to and including the sprite's order go first, so a
    // sprite lies over a layer of equal order. Layers 0 and 5 with sprites 0 and 7 draw as layer
    // 0, sprite 0, layer 5, sprite 7.
    for (; layer < sortedLayers_.size() && sortedLayers_[layer]->sortingOrder <= r->sortingOrder;
         ++layer)
      sortedLayers_[layer]->Draw(device_, view);
    GameObject& o = r->gameObject();
    Vec2 scale = o.lossyScale();
    SpritePlacement place;
    place.position = DrawnPlace(r->stepStart, step_, o.position(), alpha);
    // The sign of the scale moves into the flip flags, as PlaceSprite would otherwise mirror a
    // second time. A scale.x of -1 together with flipX cancels out.
    place.scale = {std::fabs(scale.x), std::fabs(scale.y)};
    place.rotationDegrees = o.rotation();
    place.flipX = (scale.x < 0) != r->flipX;
    place.flipY = scale.y < 0;
    // Drawn before the sprite so that it lies beneath. Its alpha is multiplied by the sprite's, so
    // both fade together: 0.8 and 0.5 give 0.4.
    if (r->halo.a > 0 && r->sprite->halo) {
      place.color = r->halo;
      place.color.a *= r->color.a;
      SpriteDraw ring = PlaceSprite(*r->sprite->halo, place, view);
      if (TouchesCanvas(ring)) device_.DrawSprite(ring);
    }
    place.color = r->color;
    SpriteDraw draw = PlaceSprite(*r->sprite, place, view);
    if (TouchesCanvas(draw)) device_.DrawSprite(draw);
  }
  // Draws the layers above the last sprite, or all that remain when no sprite was drawn.
  for (; layer < sortedLayers_.size(); ++layer)
    sortedLayers_[layer]->Draw(device_, view);
  for (; pass < passes_.size(); ++pass)
    passes_[pass].draw(device_, view);
  device_.EndFrame();
}

void RegisterRenderComponents() {
  auto& r = ComponentRegistry::Get();
  r.Register<SpriteRenderer>("SpriteRenderer");
  r.Register<Animator>("Animator");
  r.Register<Camera>("Camera");
  r.Register<CameraFollow>("CameraFollow");
  RegisterLayerRenderComponents();
}

}  // namespace eng
