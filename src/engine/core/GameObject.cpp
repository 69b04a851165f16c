/*
 * Maintains the tree of game objects: local transforms, active state and attached components.
 * Transform setters store the local value, then notify the object's components and its
 * descendants. World position and scale are not cached but worked out through the parents on each
 * call. Active state is cached in activeInHierarchy_, so a change of parent or of the object's own
 * flag must go through UpdateActiveInHierarchy before World::Wake is called.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/World.h"

namespace eng {

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  OnActiveChanged();
}

// False until AttachComponent has set the owner, and again once the component is removed.
bool Component::isActiveAndEnabled() const {
  return enabled_ && !removed_ && owner_ && owner_->activeInHierarchy();
}

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::setTag(std::string tag) {
  if (tag == tag_) return;
  // The old tag is kept because the world is told after the object already carries the new one.
  std::string old = std::move(tag_);
  tag_ = std::move(tag);
  world_->OnTagChanged(this, old);
}

void GameObject::setLayer(int layer) {
  // Out-of-range layers are clamped, so 40 becomes 31. Children keep their own layer.
  layer_ = std::clamp(layer, 0, 31);
  for (auto& c : components_)
    c->OnTransformChanged();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  UpdateActiveInHierarchy();
  // Wake comes after the whole subtree has its new state. Under an inactive parent only the
  // object's own flag changes.
  if (activeInHierarchy_) world_->Wake(this);
}

// Works from the top down, because each child reads its parent's already updated state. Components
// hear of it only if the result changed.
void GameObject::UpdateActiveInHierarchy() {
  bool live = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  if (live != activeInHierarchy_) {
    activeInHierarchy_ = live;
    for (auto& c : components_)
      if (!c->removed_) c->OnActiveChanged();
  }
  for (auto* child : children_)
    child->UpdateActiveInHierarchy();
}

void GameObject::setLocalPosition(Vec2 p) {
  localPosition_ = p;
  NotifyTransformChanged();
}

// Rotation plays no part: with a parent at (10, 0) scaled by 2, local (3, 1) is world (16, 2).
Vec2 GameObject::position() const {
  if (!parent_) return localPosition_;
  Vec2 s = parent_->lossyScale();
  Vec2 pp = parent_->position();
  return {pp.x + localPosition_.x * s.x, pp.y + localPosition_.y * s.y};
}

void GameObject::setPosition(Vec2 p) {
  if (!parent_) {
    setLocalPosition(p);
    return;
  }
  // Undoes position(): world x 16 under a parent at 10 scaled by 2 gives local 3.
  Vec2 s = parent_->lossyScale();
  Vec2 pp = parent_->position();
  // A parent scaled to zero on an axis keeps the child where it is on that axis.
  setLocalPosition({s.x != 0 ? (p.x - pp.x) / s.x : localPosition_.x,
                    s.y != 0 ? (p.y - pp.y) / s.y : localPosition_.y});
}

void GameObject::setLocalScale(Vec2 s) {
  localScale_ = s;
  NotifyTransformChanged();
}

Vec2 GameObject::lossyScale() const {
  if (!parent_) return localScale_;
  Vec2 ps = parent_->lossyScale();
  return {ps.x * localScale_.x, ps.y * localScale_.y};
}

void GameObject::setRotation(float degrees) {
  rotation_ = degrees;
  NotifyTransformChanged();
}

// The offset is in world units: it is multiplied by Sign of the world scale, not by the scale
// itself.
void GameObject::Translate(Vec2 offset) {
  Vec2 s = lossyScale();
  setPosition(position() + Vec2{offset.x * Sign(s.x), offset.y * Sign(s.y)});
}

void GameObject::NotifyTransformChanged() {
  for (auto& c : components_)
    if (!c->removed_) c->OnTransformChanged();
  for (auto* child : children_)
    child->NotifyTransformChanged();
}

void GameObject::SetParent(GameObject* parent, bool keepWorldPosition) {
  if (parent == parent_ || parent == this) return;
  // Walks up from the new parent; a null parent skips the loop and makes this object a root.
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Taken before relinking, since both are computed through parent_.
  Vec2 worldPos = position();
  Vec2 worldScale = lossyScale();
  if (parent_) parent_->RemoveChild(this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorldPosition) {
    Vec2 ps = parent_ ? parent_->lossyScale() : Vec2{1, 1};
    // World scale 4 under a parent scaled by 2 becomes local 2. Written directly, because
    // setPosition below sends the one notification needed.
    localScale_ = {ps.x != 0 ? worldScale.x / ps.x : localScale_.x,
                   ps.y != 0 ? worldScale.y / ps.y : localScale_.y};
    setPosition(worldPos);
  } else {
    NotifyTransformChanged();
  }
  UpdateActiveInHierarchy();
  if (activeInHierarchy_) world_->Wake(this);
}

// Only unlinks the child from this list; the caller must update the child's parent_.
void GameObject::RemoveChild(GameObject* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

GameObject* GameObject::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

// Follows a path such as "Arm/Hand" through direct children, taking the first match at each level
// and passing over objects waiting to be destroyed. An empty path looks for a child with an empty
// name, not for this object.
GameObject* GameObject::FindChild(const std::string& path) const {
  const GameObject* at = this;
  size_t start = 0;
  while (at && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view part(path.data() + start,
                          (slash == std::string::npos ? path.size() : slash) - start);
    const GameObject* next = nullptr;
    for (auto* c : at->children_)
      if (c->name_ == part && !c->destroyRequested_) {
        next = c;
        break;
      }
    at = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<GameObject*>(at);
}

Component* GameObject::AttachComponent(std::shared_ptr<Component> component, std::string typeName) {
  Component* raw = component.get();
  // Owner, type name and behaviour pointer are set before OnAttach, so the hook can use them.
  raw->owner_ = this;
  raw->typeName_ = std::move(typeName);
  raw->behaviour_ = dynamic_cast<Behaviour*>(raw);
  components_.push_back(std::move(component));
  raw->OnAttach();
  if (auto* b = raw->behaviour_) {
    world_->RegisterBehaviour(b);
    // A behaviour added to an object that is already awake needs its own wake-up; Behaviour::Wake
    // ignores those woken before.
    if (awoken_ && activeInHierarchy_) world_->Wake(this);
  }
  return raw;
}

void GameObject::RemoveComponent(Component* c) {
  if (c->removed_) return;
  if (auto* b = c->asBehaviour()) {
    b->StopAllSequences();
    // A behaviour that never had Awake gets no OnDestroy. The call comes before removed_ is set,
    // so the component still counts as attached.
    if (b->awoken_) b->OnDestroy();
  }
  // The component stays in components_ and is only marked, so its pointer remains valid and a
  // second removal does nothing.
  c->removed_ = true;
  c->OnRemove();
}

}  // namespace eng
