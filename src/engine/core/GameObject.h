#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a transform and components.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {

class World;
class GameObject;
class Behaviour;

// The per-frame calls a class defines beyond Behaviour's empty ones. Known when a component is
// made, so the frame's passes list only the behaviours that have something to run. A call is
// left out only when it is plainly Behaviour's own; one that cannot be named from here (declared
// private in the class) is kept.
enum FrameCalls : std::uint8_t { kCallsUpdate = 1, kCallsLateUpdate = 2 };
template <class T>
constexpr std::uint8_t FrameCallsOf() {
  std::uint8_t calls = kCallsUpdate | kCallsLateUpdate;
  if constexpr (requires { &T::Update; })
    if constexpr (std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>)
      calls &= static_cast<std::uint8_t>(~kCallsUpdate);
  if constexpr (requires { &T::LateUpdate; })
    if constexpr (std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>)
      calls &= static_cast<std::uint8_t>(~kCallsLateUpdate);
  return calls;
}

// The base of everything attached to an object: engine components and game behaviours.
class Component : public std::enable_shared_from_this<Component> {
 public:
  virtual ~Component() = default;

  GameObject& gameObject() const { return *owner_; }
  // Disabled components keep their state; a disabled behaviour gets no per-frame call.
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;

  // The engine's class name of this component ("SpriteRenderer", "PlayerController").
  const std::string& typeName() const { return typeName_; }

  // After a loader has set this component's fields and references (before Awake).
  virtual void OnFieldsLoaded() {}

  // This component as a Behaviour, or null; resolved once when it is attached, so the engine's
  // per-event deliveries need no cast.
  Behaviour* asBehaviour() const { return behaviour_; }

  // A new component of class T, knowing which per-frame calls it has.
  template <class T>
  static std::shared_ptr<T> Make() {
    auto c = std::make_shared<T>();
    c->frameCalls_ = FrameCallsOf<T>();
    return c;
  }

 protected:
  bool attached() const { return owner_ != nullptr; }
  // Engine hooks; behaviours use the callbacks of Behaviour instead.
  virtual void OnAttach() {}
  virtual void OnActiveChanged() {}  // the owner's active-in-hierarchy state or enabled changed
  virtual void OnTransformChanged() {}
  virtual void OnRemove() {}

 private:
  friend class GameObject;
  friend class World;
  friend class SceneBuilder;
  GameObject* owner_ = nullptr;
  Behaviour* behaviour_ = nullptr;
  std::string typeName_;
  // Made some other way than Make: assume it has every call.
  std::uint8_t frameCalls_ = kCallsUpdate | kCallsLateUpdate;
  bool enabled_ = true;
  bool removed_ = false;
};

template <class T>
Ref<T> MakeRef(T* p) {
  if (!p) return {};
  return Ref<T>(std::weak_ptr<void>(p->weak_from_this()), p);
}

class GameObject : public std::enable_shared_from_this<GameObject> {
 public:
  GameObject(World& world, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  World& world() const { return *world_; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag);
  int layer() const { return layer_; }
  void setLayer(int layer);

  // Active flag of this object alone; an object is live only if it and all its parents are.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Transform: positions in world units, y up. Children inherit position and scale (no rotation
  // inheritance beyond what bodies set).
  Vec2 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec2 p);
  Vec2 position() const;
  void setPosition(Vec2 p);
  Vec2 localScale() const { return localScale_; }
  void setLocalScale(Vec2 s);
  Vec2 lossyScale() const;
  // Rotation about z in degrees (set by dynamic bodies and by code).
  float rotation() const { return rotation_; }
  void setRotation(float degrees);
  // Moves along the object's own axes (mirrored by a negative scale, as a sprite is).
  void Translate(Vec2 offset);

  GameObject* parent() const { return parent_; }
  void SetParent(GameObject* parent, bool keepWorldPosition = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  GameObject* GetChild(int index) const;
  const std::vector<GameObject*>& children() const { return children_; }
  // A descendant by a "/"-separated path of names, or null.
  GameObject* FindChild(const std::string& path) const;

  template <class T>
  T* Get() const {
    for (auto& c : components_)
      if (!c->removed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetAll(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (!c->removed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  template <class T>
  T* GetInChildren() const {
    if (auto* t = Get<T>()) return t;
    for (auto* child : children_)
      if (auto* t = child->GetInChildren<T>()) return t;
    return nullptr;
  }
  template <class T>
  T* Add() {
    auto c = Component::Make<T>();
    T* raw = c.get();
    AttachComponent(std::move(c), "");
    return raw;
  }
  // Attaches a component created by name through the registry (used by the loaders).
  Component* AttachComponent(std::shared_ptr<Component> component, std::string typeName);
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  // Survives scene loads.
  bool persistent() const { return persistent_; }
  bool destroyed() const { return destroyRequested_; }

  // Engine only.
  bool awoken() const { return awoken_; }
  // The template this object was built from, so a scene object can be copied.
  const std::string& sourceTemplate() const { return sourceTemplate_; }
  void setSourceTemplate(std::string name) { sourceTemplate_ = std::move(name); }

 private:
  friend class World;
  friend class Component;
  void UpdateActiveInHierarchy();
  void NotifyTransformChanged();
  void RemoveChild(GameObject* child);
  void RemoveComponent(Component* c);

  World* world_;
  std::string name_;
  std::string tag_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool awoken_ = false;
  bool persistent_ = false;
  bool destroyRequested_ = false;
  bool removed_ = false;
  std::string sourceTemplate_;
  Vec2 localPosition_;
  Vec2 localScale_{1, 1};
  float rotation_ = 0;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::shared_ptr<Component>> components_;
};

}  // namespace eng
