#pragma once
// The running game: the objects of the current scene and the persistent ones, the frame loop,
// destruction, scene switching, finds, layers and tags.
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace eng {

class World;

// An engine subsystem that takes part in the frame (physics, audio, UI). Registered once.
class WorldSystem {
 public:
  // A system that goes before its world leaves it, so either may be destroyed first.
  virtual ~WorldSystem();
  // One physics step of Time::fixedDeltaTime(), with its callbacks dispatched afterwards.
  virtual void FixedStep(World&) {}
  // After Update, timed sequences and LateUpdate, before destruction.
  virtual void AfterLateUpdate(World&) {}
  // Just before the objects of the old scene are removed.
  virtual void BeforeSceneUnload(World&) {}
  // After they are gone, before the new scene is built: a system starts the scene afresh here.
  virtual void AfterSceneUnload(World&) {}

 private:
  friend class World;
  World* world_ = nullptr;
};

// Builds the objects of a scene or a template. Set by the data layer.
class ObjectBuilder {
 public:
  virtual ~ObjectBuilder() = default;
  virtual bool SceneExists(const std::string& name) const = 0;
  // Creates the scene's objects (not yet awake). Returns false on failure, with the message in
  // `error` when given.
  virtual bool BuildScene(World& world, const std::string& name, std::string* error) = 0;
  // Creates a copy of a template (by its registered name) or of a scene object.
  virtual GameObject* BuildTemplate(World& world, const std::string& templateName,
                                    std::string* error) = 0;
};

// A reference to an object template, as level data holds it.
struct TemplateRef {
  std::string name;
  bool empty() const { return name.empty(); }
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- objects ---
  // A new empty, live object at the world origin. Not awake until Wake (the loaders wake the
  // whole tree once its fields are set); CreateObject + Add<T> from game code wakes at once.
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Copies a template (or, for an object, re-creates it from its definition) at a world position,
  // wakes it and returns it; null with a logged level-data error if the template is unknown.
  GameObject* Instantiate(const TemplateRef& templ, Vec2 position, GameObject* parent = nullptr);
  GameObject* Instantiate(GameObject* original, Vec2 position, GameObject* parent = nullptr);
  // Calls Awake (and OnEnable) on every live, not yet awake behaviour of the tree.
  void Wake(GameObject* root);

  // Removal at the end of this frame; with a delay, at the end of the first frame that many scaled
  // seconds later. Repeated requests keep the earliest.
  void Destroy(GameObject* object, float delay = 0);
  void Destroy(Component* component, float delay = 0);
  // Destructions asked for with a delay and not yet due.
  std::size_t pendingTimedDestroys() const { return timedDestroys_.size(); }
  void DontDestroyOnLoad(GameObject* object);

  // --- finds: live objects only ---
  GameObject* FindByName(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  // Appends the live objects with the tag to `out` (cleared first); no scene scan: a tag index.
  void FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
  int CountWithTag(std::string_view tag) const;
  const std::vector<std::shared_ptr<GameObject>>& objects() const { return objects_; }

  // --- layers ---
  // Up to 32 named layers; index 0 is "Default".
  int NameToLayer(std::string_view name) const;
  const std::string& LayerName(int layer) const;
  int AddLayer(std::string_view name);
  std::uint32_t GetMask(std::initializer_list<std::string_view> names) const;

  // --- scenes ---
  void SetBuilder(ObjectBuilder* builder) { builder_ = builder; }
  ObjectBuilder* builder() const { return builder_; }
  bool SceneExists(const std::string& name) const;
  // Both switch at the end of the current frame; the later request wins. An unknown scene is
  // refused with a log line and the current one keeps running.
  bool LoadScene(const std::string& name);
  bool LoadSceneAsync(const std::string& name) { return LoadScene(name); }
  const std::string& sceneName() const { return sceneName_; }
  const std::string& pendingScene() const { return pendingScene_; }
  // Loads a scene right now (start of the program, tests). False on failure, with the message in
  // `error` when given.
  bool LoadSceneNow(const std::string& name, std::string* error = nullptr);
  // Hook called after every scene switch (for traces and the app).
  std::function<void(const std::string&)> onSceneLoaded;
  // Called when a scene switch fails, with the message; the app decides where to go.
  std::function<void(const std::string& scene, const std::string& error)> onSceneLoadFailed;

  // --- frame ---
  void AddSystem(WorldSystem* system);
  void RemoveSystem(WorldSystem* system);
  // One frame: physics steps, Start, Update, sequences, LateUpdate, systems, destruction, scene
  // switch. Input must already be polled; drawing comes after.
  void Frame();
  // Removes every object, persistent ones too (tests and shutdown).
  void Clear();

  // Engine internals used by components.
  void RegisterBehaviour(Behaviour* b);
  void OnUpdatesAsleep() { updatersAsleep_ = true; }
  void OnUpdatesAwake(Behaviour* b);
  void OnSequenceStarted(Behaviour* b);
  void OnTagChanged(GameObject* o, const std::string& oldTag);
  std::uint64_t nextId() { return ++idCounter_; }
  // The builder brackets its work with these so objects wake only once complete.
  void BeginBuild() { ++buildDepth_; }
  void EndBuild() { --buildDepth_; }
  // Runs the Start of every behaviour waiting for it (a level reload does, before the game puts
  // its player back).
  void RunStarts();

 private:
  void RunFixedSteps();
  void RunUpdates();
  void RunSequences();
  void RunLateUpdates();
  void ProcessTimedDestroys();
  void ProcessDestroys();
  void DestroyNow(GameObject* o);
  void SwitchScene();
  void Compact();

  std::vector<std::shared_ptr<GameObject>> objects_;
  std::vector<Behaviour*> behaviours_;
  // The behaviours with an Update (less those asleep) and those with a LateUpdate, in the
  // order of behaviours_, so the passes skip the many that have nothing to run.
  std::vector<Behaviour*> updaters_;
  std::vector<Behaviour*> lateUpdaters_;
  static constexpr std::size_t kNotUpdating = SIZE_MAX;
  std::size_t updateCursor_ = kNotUpdating;  // updaters_'s index during the Update pass
  // The behaviours that may have sequences running, in the same order.
  std::vector<Behaviour*> sequencers_;
  std::size_t sequenceCursor_ = kNotUpdating;
  std::uint64_t behaviourOrder_ = 0;
  bool updatersAsleep_ = false;  // some in updaters_ are asleep: drop them after the pass
  std::vector<Behaviour*> pendingStart_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  struct TimedDestroy {
    Ref<GameObject> object;
    Ref<Component> component;
    double at;
  };
  std::vector<TimedDestroy> timedDestroys_;
  std::unordered_map<std::string, std::vector<GameObject*>> tagIndex_;
  std::array<std::string, 32> layers_;
  std::vector<WorldSystem*> systems_;
  ObjectBuilder* builder_ = nullptr;
  std::string sceneName_;
  std::string pendingScene_;
  double physicsAccumulator_ = 0;
  std::uint64_t idCounter_ = 0;
  int buildDepth_ = 0;  // while the builder runs, new objects wait for Wake
  bool needsCompact_ = false;
  bool clearing_ = false;
};

void LogLevelDataError(const std::string& message);

// A number from the level data held to what its behaviour can use: a value outside [lo, hi]
// becomes the nearest limit (not a number becomes lo), with one log line naming the object, the
// component's field and the value used. Called once, on start.
float LimitLevelData(const Component& component, std::string_view field, float value, float lo,
                     float hi);
int LimitLevelData(const Component& component, std::string_view field, int value, int lo, int hi);
// The one log line for a level-data field refused: `object "name": Kind.field given: why`.
void LogLevelDataField(const Component& component, std::string_view field, const std::string& given,
                       const std::string& why);

}  // namespace eng
