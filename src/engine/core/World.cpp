/*
 * Owns every object of the game world and drives them one frame at a time. objects_ holds the
 * shared pointers, while the pass lists hold raw Behaviour pointers sorted by registration order.
 * Frame() runs physics steps, then Start, Update, sequences and LateUpdate, then carries out the
 * destruction those passes asked for, and switches scene last. Destroy and LoadScene therefore
 * mostly record a request, so pointers stay usable until the end of the frame. DestroyNow only
 * detaches and marks; Compact then purges the raw lists and frees the memory.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cstdio>

#include "engine/platform/Log.h"
#include "engine/platform/NumberText.h"

namespace eng {

void LogLevelDataError(const std::string& message) {
  LogError(message);
}

// Builds one line such as: object "Door": Mover.speed 900: out of range. With an empty type name
// the field stands alone, without the dot.
void LogLevelDataField(const Component& component, std::string_view field, const std::string& given,
                       const std::string& why) {
  const std::string& kind = component.typeName();
  LogLevelDataError("object \"" + component.gameObject().name() +
                    "\": " + (kind.empty() ? "" : kind + ".") + std::string(field) + " " + given +
                    ": " + why);
}

// Both bounds are allowed values and pass silently. With a range of 0 to 10, 10 comes back as it
// is, while 12 is logged and becomes 10.
float LimitLevelData(const Component& component, std::string_view field, float value, float lo,
                     float hi) {
  if (value >= lo && value <= hi) return value;
  const float used = value > hi ? hi : lo;  // NaN fails both tests and takes lo
  LogLevelDataField(
      component, field, FloatToText(value),
      "out of range " + FloatToText(lo) + " … " + FloatToText(hi) + "; using " + FloatToText(used));
  return used;
}

int LimitLevelData(const Component& component, std::string_view field, int value, int lo, int hi) {
  if (value >= lo && value <= hi) return value;
  const int used = value > hi ? hi : lo;
  LogLevelDataField(
      component, field, IntToText(value),
      "out of range " + IntToText(lo) + " … " + IntToText(hi) + "; using " + IntToText(used));
  return used;
}

// Layer 0 is taken from the start, which is why AddLayer looks for a free slot from 1 on.
World::World() {
  layers_[0] = "Default";
}

// Clear comes first, while the systems are still attached and can hear that the scene goes.
// Cutting their back pointers afterwards lets a system outlive the world without its destructor
// calling into it.
World::~World() {
  Clear();
  for (auto* s : systems_)
    s->world_ = nullptr;
}

WorldSystem::~WorldSystem() {
  if (world_) world_->RemoveSystem(this);
}

// A system belongs to one world at a time, so it is taken out of its former one first. Adding it
// twice changes nothing, or it would step twice. Systems are called in the order they were added.
void World::AddSystem(WorldSystem* system) {
  if (system->world_ == this) return;
  if (system->world_) system->world_->RemoveSystem(system);
  system->world_ = this;
  systems_.push_back(system);
}

void World::RemoveSystem(WorldSystem* system) {
  std::erase(systems_, system);
  if (system->world_ == this) system->world_ = nullptr;
}

GameObject* World::CreateObject(std::string name, GameObject* parent) {
  auto object = std::make_shared<GameObject>(*this, std::move(name));
  GameObject* raw = object.get();
  objects_.push_back(std::move(object));
  // The false keeps the local position as it is, so the object moves along with its new parent.
  if (parent) raw->SetParent(parent, false);
  raw->UpdateActiveInHierarchy();
  // An object made while a scene or template is being built stays unawoken until Wake reaches it,
  // since its fields and references may not be set yet. Outside a build it is awake at once.
  raw->awoken_ = buildDepth_ == 0;
  return raw;
}

void World::RegisterBehaviour(Behaviour* b) {
  if (b->inWorldList_) return;
  b->inWorldList_ = true;
  // The number only grows, so appending keeps each list sorted by order. InsertInOrder's binary
  // search and the early break in the passes rely on that.
  b->order_ = ++behaviourOrder_;
  behaviours_.push_back(b);
  pendingStart_.push_back(b);
  if (b->frameCalls_ & kCallsUpdate) {
    b->inUpdateList_ = true;
    updaters_.push_back(b);
  }
  if (b->frameCalls_ & kCallsLateUpdate) lateUpdaters_.push_back(b);
}

namespace {

// Puts b in its place by registration order in a pass's list; a pass under way (at `cursor`)
// keeps its own place.
void InsertInOrder(std::vector<Behaviour*>& list, Behaviour* b, std::size_t& cursor,
                   std::size_t notRunning) {
  auto at = std::lower_bound(list.begin(), list.end(), b->order(),
                             [](const Behaviour* x, std::uint64_t o) { return x->order() < o; });
  // Taken before the insert, which invalidates the iterator.
  const auto index = static_cast<std::size_t>(at - list.begin());
  list.insert(at, b);
  // With orders 2, 5, 9 and the cursor on 5 (index 1), inserting 3 lands at index 1 and the cursor
  // moves to 2, still on 5. Without the shift, 5 would run twice. Inserting 7 lands behind the
  // cursor's entry, so it is still reached in this pass.
  if (cursor != notRunning && index <= cursor) ++cursor;
}

}  // namespace

// A behaviour that fell asleep and wakes before RunUpdates has swept it out is still listed, so
// nothing is inserted and it can't appear twice.
void World::OnUpdatesAwake(Behaviour* b) {
  if (b->inUpdateList_ || b->removed_ || !b->inWorldList_ || !(b->frameCalls_ & kCallsUpdate))
    return;
  b->inUpdateList_ = true;
  InsertInOrder(updaters_, b, updateCursor_, kNotUpdating);
}

// Lists the behaviour once, however many sequences it starts; RunSequences drops it when none are
// left.
void World::OnSequenceStarted(Behaviour* b) {
  if (b->inSequenceList_ || b->removed_ || !b->inWorldList_) return;
  b->inSequenceList_ = true;
  InsertInOrder(sequencers_, b, sequenceCursor_, kNotUpdating);
}

// Goes from parent to children, and an inactive object stops the walk for its whole subtree. Both
// loops read the size again on each turn, because the vectors may grow while Awake code runs.
void World::Wake(GameObject* root) {
  if (!root || !root->activeInHierarchy() || root->destroyRequested_) return;
  root->awoken_ = true;
  // Copy: Awake may add components or children.
  for (size_t i = 0; i < root->components_.size(); ++i) {
    Component* c = root->components_[i].get();
    if (c->removed_) continue;
    if (auto* b = c->asBehaviour()) b->Wake();
  }
  for (size_t i = 0; i < root->children_.size(); ++i)
    Wake(root->children_[i]);
}

GameObject* World::Instantiate(const TemplateRef& templ, Vec2 position, GameObject* parent) {
  if (templ.empty()) {
    LogLevelDataError("Instantiate: empty template reference");
    return nullptr;
  }
  if (!builder_) {
    LogLevelDataError("Instantiate " + templ.name + ": no object builder");
    return nullptr;
  }
  std::string error;
  // A depth rather than a flag, so a build started inside another doesn't end the outer one's
  // state when it finishes.
  ++buildDepth_;
  GameObject* o = builder_->BuildTemplate(*this, templ.name, &error);
  --buildDepth_;
  if (!o) {
    LogLevelDataError("Instantiate " + templ.name + ": " + error);
    return nullptr;
  }
  if (parent) o->SetParent(parent, false);
  // Set after parenting, so the parent can't shift the object, and before Wake, so Awake code
  // already finds it in place.
  o->setPosition(position);
  Wake(o);
  return o;
}

// The copy is built anew from the template's name, so changes made to the original since it was
// built are not carried over.
GameObject* World::Instantiate(GameObject* original, Vec2 position, GameObject* parent) {
  if (!original) {
    LogLevelDataError("Instantiate: the object to copy does not exist");
    return nullptr;
  }
  if (original->sourceTemplate_.empty()) {
    LogLevelDataError("Instantiate: object " + original->name() + " has no definition to copy");
    return nullptr;
  }
  return Instantiate(TemplateRef{original->sourceTemplate_}, position, parent);
}

// A delayed request keeps a weak reference, so an object that goes earlier by another way does no
// harm. A delay of zero or less queues the object now; it stays in memory until ProcessDestroys.
void World::Destroy(GameObject* object, float delay) {
  if (!object || object->destroyRequested_) return;
  if (delay > 0) {
    timedDestroys_.push_back({MakeRef(object), {}, Time::time() + delay});
    return;
  }
  object->destroyRequested_ = true;
  destroyQueue_.push_back(object);
}

void World::Destroy(Component* component, float delay) {
  if (!component || component->removed_) return;
  if (delay > 0) {
    timedDestroys_.push_back({{}, MakeRef(component), Time::time() + delay});
    return;
  }
  componentDestroyQueue_.push_back(component);
}

void World::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  while (object->parent_)
    object = object->parent_;  // only whole trees persist
  // LoadSceneNow tests this flag on root objects only, hence the climb to the top.
  object->persistent_ = true;
}

// Scans all objects in creation order, so the oldest live match wins. Inactive objects and those
// already marked for destruction are passed over.
GameObject* World::FindByName(std::string_view name) const {
  for (auto& o : objects_)
    if (o && o->activeInHierarchy_ && !o->destroyRequested_ && o->name_ == name) return o.get();
  return nullptr;
}

// Uses the tag index instead of a scan. Among several active objects, the one that received the
// tag first is returned.
GameObject* World::FindWithTag(std::string_view tag) const {
  auto it = tagIndex_.find(std::string(tag));
  if (it == tagIndex_.end()) return nullptr;
  for (auto* o : it->second)
    if (o->activeInHierarchy_) return o;
  return nullptr;
}

void World::FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
  out.clear();
  auto it = tagIndex_.find(std::string(tag));
  if (it == tagIndex_.end()) return;
  for (auto* o : it->second)
    if (o->activeInHierarchy_) out.push_back(o);
}

int World::CountWithTag(std::string_view tag) const {
  auto it = tagIndex_.find(std::string(tag));
  if (it == tagIndex_.end()) return 0;
  int n = 0;
  for (auto* o : it->second)
    if (o->activeInHierarchy_) ++n;
  return n;
}

// Expects tag_ to hold the new tag already, with the old one passed in. The index keeps raw
// pointers, so a tag changed without this call would leave a stale entry.
void World::OnTagChanged(GameObject* o, const std::string& oldTag) {
  if (!oldTag.empty()) {
    auto& list = tagIndex_[oldTag];
    list.erase(std::remove(list.begin(), list.end(), o), list.end());
  }
  if (!o->tag_.empty()) tagIndex_[o->tag_].push_back(o);
}

// There are 32 layers because a mask gives each one a bit of a 32-bit number.
int World::NameToLayer(std::string_view name) const {
  for (int i = 0; i < 32; ++i)
    if (layers_[static_cast<size_t>(i)] == name) return i;
  return -1;
}

const std::string& World::LayerName(int layer) const {
  static const std::string none;
  return layer >= 0 && layer < 32 ? layers_[static_cast<size_t>(layer)] : none;
}

// Returns the existing number for a known name, otherwise the lowest free slot, or -1 when all are
// taken.
int World::AddLayer(std::string_view name) {
  if (int existing = NameToLayer(name); existing >= 0) return existing;
  for (int i = 1; i < 32; ++i)
    if (layers_[static_cast<size_t>(i)].empty()) {
      layers_[static_cast<size_t>(i)] = std::string(name);
      return i;
    }
  return -1;
}

// Layers 0 and 3 give 1 + 8 = 9. Unknown names add no bit.
std::uint32_t World::GetMask(std::initializer_list<std::string_view> names) const {
  std::uint32_t mask = 0;
  for (auto n : names)
    if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
  return mask;
}

bool World::SceneExists(const std::string& name) const {
  return builder_ && builder_->SceneExists(name);
}

// Only notes the name; Frame() switches once its passes and destroys are done. A later call in the
// same frame replaces the earlier one.
bool World::LoadScene(const std::string& name) {
  if (!SceneExists(name)) {
    std::string error = "there is no scene named \"" + name + "\"";
    LogLevelDataError("LoadScene: " + error);
    if (onSceneLoadFailed) onSceneLoadFailed(name, error);
    return false;
  }
  pendingScene_ = name;
  return true;
}

bool World::LoadSceneNow(const std::string& name, std::string* error) {
  if (!builder_) {
    if (error) *error = "no object builder";
    return false;
  }
  for (auto* s : systems_)
    s->BeforeSceneUnload(*this);
  // Only roots are visited, since DestroyNow takes their children along.
  for (auto& o : objects_)
    if (o && !o->persistent_ && !o->parent_) DestroyNow(o.get());
  Compact();
  timedDestroys_.clear();
  // Cleared before the build, so a LoadScene called from the new scene's Awake survives and is
  // served later.
  pendingScene_.clear();
  for (auto* s : systems_)
    s->AfterSceneUnload(*this);
  ++buildDepth_;
  // Read after Compact, which shifts the indices. Everything from here on belongs to the new
  // scene.
  size_t firstNew = objects_.size();
  bool ok = builder_->BuildScene(*this, name, error);
  --buildDepth_;
  if (!ok) {
    // Leave no half-built scene behind.
    for (size_t i = firstNew; i < objects_.size(); ++i)
      if (objects_[i] && !objects_[i]->parent_) DestroyNow(objects_[i].get());
    Compact();
    return false;
  }
  sceneName_ = name;
  // Leftover time from the old scene must not trigger a physics step early in the new one.
  physicsAccumulator_ = 0;
  for (size_t i = firstNew; i < objects_.size(); ++i)
    if (objects_[i] && !objects_[i]->parent_) Wake(objects_[i].get());
  if (onSceneLoaded) onSceneLoaded(name);
  return true;
}

void World::Frame() {
  Time::BeginFrame();
  RunFixedSteps();
  RunStarts();
  RunUpdates();
  RunSequences();
  RunLateUpdates();
  for (auto* s : systems_)
    s->AfterLateUpdate(*this);
  ProcessTimedDestroys();
  ProcessDestroys();
  if (!pendingScene_.empty()) SwitchScene();
}

void World::RunFixedSteps() {
  // At normal speed each frame adds about 0.0167 s against a step of 0.02: the first frame runs no
  // step and the next five run one each, the sixth using up the remainder exactly. A held or
  // paused game adds 0.
  physicsAccumulator_ += Time::deltaTime();
  // The epsilon keeps 0.02 s steps in a 1/60 s frame from drifting a step late.
  while (physicsAccumulator_ >= Time::kFixedStep - 1e-7) {
    physicsAccumulator_ -= Time::kFixedStep;
    Time::SetInPhysics(true);
    for (auto* s : systems_)
      s->FixedStep(*this);
    Time::SetInPhysics(false);
  }
}

void World::RunStarts() {
  // Index loop: a Start may create objects whose behaviours start in this same pass.
  size_t keep = 0;
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Behaviour* b = pendingStart_[i];
    if (!b) continue;
    if (b->removed_ || !b->awoken_ || !b->isActiveAndEnabled()) {
      // Those not ready yet are moved to the front and tried again next frame; keep never passes
      // i, so no unread entry is overwritten.
      if (!b->removed_) pendingStart_[keep++] = b;
      continue;
    }
    b->started_ = true;
    b->Start();
  }
  pendingStart_.resize(keep);
}

void World::RunUpdates() {
  // Behaviours made during Update first run next frame.
  const std::uint64_t madeBefore = behaviourOrder_;
  for (updateCursor_ = 0; updateCursor_ < updaters_.size(); ++updateCursor_) {
    Behaviour* b = updaters_[updateCursor_];
    // The list is sorted by order, so everything after this one is new as well.
    if (b->order_ > madeBefore) break;
    if (!b->updatesAsleep_ && b->started_ && b->isActiveAndEnabled()) b->Update();
  }
  updateCursor_ = kNotUpdating;
  if (updatersAsleep_) {
    updatersAsleep_ = false;
    // Sleepers are swept out only after the pass, as erasing during it would shift entries under
    // the cursor.
    std::erase_if(updaters_, [](Behaviour* b) {
      if (!b->updatesAsleep_) return false;
      b->inUpdateList_ = false;
      return true;
    });
  }
}

void World::RunSequences() {
  double time = Time::time();
  std::uint64_t frame = Time::frameCount();
  const std::uint64_t madeBefore = behaviourOrder_;
  bool finished = false;
  for (sequenceCursor_ = 0; sequenceCursor_ < sequencers_.size(); ++sequenceCursor_) {
    Behaviour* b = sequencers_[sequenceCursor_];
    if (b->order_ > madeBefore) break;
    // Only the object's active state counts here, so a disabled behaviour's sequences go on
    // running.
    if (!b->removed_ && !b->sequences_.empty() && b->gameObject().activeInHierarchy())
      b->ResumeSequences(time, frame);
    finished = finished || b->sequences_.empty();
  }
  sequenceCursor_ = kNotUpdating;
  if (finished)
    std::erase_if(sequencers_, [](Behaviour* b) {
      if (!b->sequences_.empty() || b->removed_) return false;  // the removed go in Compact
      b->inSequenceList_ = false;
      return true;
    });
}

void World::RunLateUpdates() {
  // The count is fixed beforehand, so behaviours registered during this pass wait for the next
  // frame.
  size_t count = lateUpdaters_.size();
  for (size_t i = 0; i < count; ++i) {
    Behaviour* b = lateUpdaters_[i];
    if (b && b->started_ && b->isActiveAndEnabled()) b->LateUpdate();
  }
}

void World::ProcessTimedDestroys() {
  if (timedDestroys_.empty()) return;
  double now = Time::time();
  std::erase_if(timedDestroys_, [&](TimedDestroy& t) {
    // The small tolerance absorbs rounding in the summed clock, which could otherwise delay a
    // destroy by a frame. An entry not yet due is dropped early if its target is already gone.
    if (t.at > now + 1e-6) return !t.object && !t.component;
    if (GameObject* o = t.object.get()) Destroy(o);
    if (Component* c = t.component.get()) Destroy(c);
    return true;
  });
}

void World::ProcessDestroys() {
  for (size_t i = 0; i < componentDestroyQueue_.size(); ++i) {
    Component* c = componentDestroyQueue_[i];
    if (c->owner_) c->owner_->RemoveComponent(c);
    needsCompact_ = true;
  }
  componentDestroyQueue_.clear();
  // OnDestroy may request more destruction; those go in this same pass.
  for (size_t i = 0; i < destroyQueue_.size(); ++i)
    DestroyNow(destroyQueue_[i]);
  destroyQueue_.clear();
  if (needsCompact_) Compact();
}

void World::DestroyNow(GameObject* o) {
  if (o->removed_) return;
  // Marked before anything else, so a repeated call for the same object, even from its own
  // teardown, returns at once.
  o->removed_ = true;
  o->destroyRequested_ = true;
  needsCompact_ = true;
  // Children go first, as they were made after their parent.
  std::vector<GameObject*> children = o->children_;
  for (auto* c : children)
    DestroyNow(c);
  for (auto& c : o->components_)
    o->RemoveComponent(c.get());
  if (o->parent_) o->parent_->RemoveChild(o);
  o->parent_ = nullptr;
  if (!o->tag_.empty()) {
    auto& list = tagIndex_[o->tag_];
    list.erase(std::remove(list.begin(), list.end(), o), list.end());
  }
}

void World::Compact() {
  needsCompact_ = false;
  auto isGone = [](Behaviour* b) { return !b || b->removed_; };
  // The raw lists are purged before objects_, because the test reads removed_ from memory that the
  // last line frees.
  std::erase_if(behaviours_, isGone);
  std::erase_if(updaters_, isGone);
  std::erase_if(sequencers_, isGone);
  std::erase_if(lateUpdaters_, isGone);
  std::erase_if(pendingStart_, isGone);
  std::erase_if(destroyQueue_, [](GameObject* o) { return o->removed_; });
  // Components removed on live objects are dropped from their owner here, not mid-frame.
  for (auto& o : objects_)
    if (o && !o->removed_)
      std::erase_if(o->components_,
                    [](const std::shared_ptr<Component>& c) { return c->removed_; });
  std::erase_if(objects_, [](const std::shared_ptr<GameObject>& o) { return !o || o->removed_; });
}

void World::SwitchScene() {
  // Moved out first, because LoadSceneNow takes the name by reference and clears pendingScene_
  // itself.
  std::string name = std::move(pendingScene_);
  pendingScene_.clear();
  std::string error;
  if (!LoadSceneNow(name, &error)) {
    LogLevelDataError("Scene \"" + name + "\": " + error);
    if (onSceneLoadFailed) onSceneLoadFailed(name, error);
  }
}

// Unlike a scene change, this takes persistent objects too. Systems and layer names stay.
void World::Clear() {
  clearing_ = true;
  for (auto* s : systems_)
    s->BeforeSceneUnload(*this);
  for (auto& o : objects_)
    if (o && !o->parent_) DestroyNow(o.get());
  Compact();
  objects_.clear();
  behaviours_.clear();
  updaters_.clear();
  sequencers_.clear();
  lateUpdaters_.clear();
  pendingStart_.clear();
  destroyQueue_.clear();
  componentDestroyQueue_.clear();
  timedDestroys_.clear();
  tagIndex_.clear();
  pendingScene_.clear();
  sceneName_.clear();
  physicsAccumulator_ = 0;
  clearing_ = false;
}

}  // namespace eng
