#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/multicast.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/sequence_scheduler.h"

namespace platform {

// The engine's clock, read by components through Engine::GetTime.
struct Time {
  double deltaTime = 0;  // length of the current frame
  double time = 0;       // game time at the start of the current frame
  double fixedDeltaTime = 0.02;
  double fixedTime = 0;          // game time of the latest physics step
  std::uint64_t frameCount = 0;  // frames run since boot; the current frame's number
};

// Builds objects into a scene or under a parent. Produced by a SceneSource once the data
// has been checked, so building never fails halfway.
using ObjectBuilder = std::function<void(Scene& scene, Object* parent)>;

// Where scenes and templates come from (the data loader). Prepare checks the named data
// and returns a builder, or logs what is wrong and returns an empty function.
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  virtual ObjectBuilder PrepareScene(std::string_view name) = 0;
  virtual ObjectBuilder PrepareTemplate(std::string_view name) = 0;
  // Whether there is a template of that name to prepare (said without logging anything).
  virtual bool HasTemplate(std::string_view /*name*/) { return true; }
};

// A platform service that takes part in the frame: input, physics, rendering.
class EngineSubsystem {
 public:
  virtual ~EngineSubsystem() = default;
  virtual void InputUpdate() {}               // first thing in a frame
  virtual void PhysicsStep(double /*dt*/) {}  // each fixed step, after FixedUpdate
  virtual void Render() {}                    // after LateUpdate
  // The application gained or lost the focus: before the components hear of it.
  virtual void ApplicationFocus(bool /*hasFocus*/) {}
};

// Owns scenes and runs the frame loop. One frame (Tick):
//   input update → fixed steps (FixedUpdate, physics step, sequences waiting for a step)
//   → Start for newly enabled components → Update → sequences waiting on time or frames,
//   repeating timed calls → LateUpdate → render → pending destroys, pending scene loads.
class Engine {
 public:
  Engine();
  ~Engine();  // quits first when the game has not
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Runs one frame of `deltaTime` seconds.
  void Tick(double deltaTime);
  // Disables and destroys every component of every scene, the kept ones included.
  void Quit();
  [[nodiscard]] bool HasQuit() const { return quit_; }
  [[nodiscard]] const Time& GetTime() const { return time_; }
  void SetFixedDeltaTime(double seconds) { time_.fixedDeltaTime = seconds; }

  // The application's focus and pause state, as a window or the phone's system reports
  // it (the application starts focused and running). A change is delivered at once, to the
  // subsystems first (focus only), then to the enabled components of active objects in
  // execution order; setting the state it already has delivers nothing.
  void SetApplicationFocus(bool hasFocus);
  void SetApplicationPause(bool paused);
  [[nodiscard]] bool HasFocus() const { return focused_; }
  [[nodiscard]] bool IsPaused() const { return paused_; }

  // Start-up hooks registered with StartupHooks, once per engine.
  void RunStartupHooks();

  // Scenes.
  void SetSceneSource(SceneSource* source) { source_ = source; }
  [[nodiscard]] SceneSource* GetSceneSource() const { return source_; }
  // Loads at the end of the current frame. A scene whose data has errors does not load:
  // the errors are logged and the loaded scenes stay.
  void LoadScene(std::string name, LoadSceneMode mode = LoadSceneMode::Single);
  // Loads at once (between frames: at boot and in tests). Returns whether it loaded.
  bool LoadSceneNow(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  // An empty scene to build into by code (tests), made the active scene.
  Scene& CreateScene(std::string name);
  [[nodiscard]] Scene* ActiveScene() const { return active_; }
  [[nodiscard]] Scene& PersistentScene() { return *persistent_; }
  [[nodiscard]] std::vector<Scene*> LoadedScenes() const;
  // The same into `out` (cleared first), which keeps its room: for per-frame readers.
  void LoadedScenes(std::vector<Scene*>& out) const;
  // Raised after a loaded scene's objects are created and enabled; they start next frame.
  Multicast<Scene&, LoadSceneMode> sceneLoaded;

  // Instantiates a template under `parent` (or as a root of the active scene), keeping
  // its local layout. Returns the root of the copy, or null when the template has errors.
  Object* Instantiate(std::string_view templateName, Object* parent);
  // The same with a template prepared earlier (SceneSource::PrepareTemplate); null when
  // `build` is empty.
  Object* Instantiate(const ObjectBuilder& build, Object* parent);

  // Objects.
  Object& CreateObject(std::string name, Scene* scene = nullptr);
  // Destroying is deferred to the end of the frame; handles fail at once.
  void Destroy(Object& object);
  void Destroy(Component& component);
  // Moves a root object into the persistent scene, which survives scene loads.
  void DontDestroyOnLoad(Object& object);

  // Creates objects and components without waking them; the batch wakes them together
  // in execution order when the outermost batch ends. Used by the scene loader.
  void BeginBatch() { ++batch_; }
  void EndBatch();

  // Look-ups over loaded scenes, objects active in hierarchy only, in creation order.
  [[nodiscard]] Object* FindObject(std::string_view name) const;
  template <class T>
  [[nodiscard]] T* FindComponent() const;
  template <class T>
  [[nodiscard]] std::vector<T*> FindComponents() const;
  // Calls fn(T&) for each component FindComponents would list, in the same order, without
  // building the list. `fn` must not add or destroy components.
  template <class T, class Fn>
  void ForEachComponent(Fn&& fn) const;

  // Services: platform parts that components look up (physics, input, preferences, ...).
  // Not owned.
  template <class T>
  void SetService(T* service) {
    services_[std::type_index(typeid(T))] = service;
  }
  template <class T>
  [[nodiscard]] T* Service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }
  void AddSubsystem(EngineSubsystem* subsystem) { subsystems_.push_back(subsystem); }
  void RemoveSubsystem(EngineSubsystem* subsystem);

  [[nodiscard]] SequenceScheduler& Sequences() { return sequences_; }

 private:
  friend class Object;
  friend class Component;

  // A listed component's place in the execution order, and its type's runner.
  struct ListKey {
    int order;
    PhaseRunner runner;
    std::uint64_t serial;
  };
  // Consecutive entries of one type: they end before `end` and run with `runner`.
  struct Run {
    std::size_t end;
    PhaseRunner runner;
  };
  // Per frame phase: the started, enabled and active components that take part in it, in
  // execution order, and those waiting to join. The list changes only when the phase
  // starts: a component leaving leaves a null entry (found through its key, which stays),
  // a joining one waits in `toList`.
  struct PhaseList {
    std::vector<Component*> listed;
    std::vector<ListKey> keys;  // beside `listed`, strictly ascending
    std::vector<Run> runs;      // `listed` cut by type
    std::vector<Component*> toList;
    bool holes = false;
  };

  struct Timer {
    Component* owner = nullptr;
    std::function<void()> call;
    double period = 0;
    std::uint32_t generation = 1;
    bool live = false;
  };
  struct TimerDue {
    double due;
    std::uint64_t order;
    std::uint64_t frame;
    std::uint32_t index;
    std::uint32_t generation;
  };

  // Lifecycle plumbing used by Object and Component.
  void Register(Component& c);
  void Activate(Component& c);    // object became active in hierarchy or component enabled
  void Deactivate(Component& c);  // the reverse
  void List(Component& c);
  void Unlist(Component& c);
  void TearDown(Object& object);  // OnDisable + OnDestroy below, before deletion
  void TearDown(Component& component);
  // Once torn down and forgotten.
  void Delete(std::vector<Component*> components);
  void Delete(std::vector<Object*> objects);
  void RunStarts();
  void RunTimers();
  void FlushList(FramePhase phase);
  void RunPhase(FramePhase phase);
  void ForgetTornDown();  // drops torn-down components from every list, before deletion
  void FinishPendingDestroys();
  void FinishPendingLoads();
  bool LoadPrepared(std::string_view name, LoadSceneMode mode, const ObjectBuilder& build);
  void UnloadScene(Scene& scene);
  std::uint64_t AddTimer(Component& owner, std::function<void()> call, double delay, double period);
  void CancelTimer(std::uint64_t id);
  template <class Fn>
  void ForEachActiveComponent(Fn&& fn) const;
  void NotifyApplication(void (Component::*call)(bool), bool value);

  Time time_;
  double fixedAccumulator_ = 0;
  bool quit_ = false;
  bool hooksRan_ = false;
  bool focused_ = true;
  bool paused_ = false;
  int batch_ = 0;
  std::uint64_t serial_ = 0;
  SceneSource* source_ = nullptr;
  std::vector<std::unique_ptr<Scene>> scenes_;  // [0] is the persistent scene
  Scene* persistent_ = nullptr;
  Scene* active_ = nullptr;

  std::vector<Component*> all_;  // every live component, in creation order
  PhaseList phases_[kFramePhases];
  std::vector<Component*> mergedListed_;  // FlushList's room, kept between frames
  std::vector<ListKey> mergedKeys_;
  std::vector<Component*> tornDown_;  // OnDestroy delivered; to drop from the lists
  std::vector<Component*> startQueue_;
  std::vector<Component*> batchQueue_;
  std::vector<Object*> destroyObjects_;
  std::vector<Component*> destroyComponents_;
  struct PendingLoad {
    std::string name;
    LoadSceneMode mode;
  };
  std::vector<PendingLoad> pendingLoads_;

  std::vector<Timer> timers_;
  std::vector<std::uint32_t> freeTimers_;
  std::vector<TimerDue> timerHeap_;
  std::uint64_t timerOrder_ = 0;

  SequenceScheduler sequences_;
  std::unordered_map<std::type_index, void*> services_;
  std::vector<EngineSubsystem*> subsystems_;
};

// Functions run once by Engine::RunStartupHooks before the first scene loads, in the
// order they were added.
class StartupHooks {
 public:
  static void Add(std::string name, std::function<void(Engine&)> hook);
  static const std::vector<std::pair<std::string, std::function<void(Engine&)>>>& All();
};

// For scene-surviving singletons: when `self` is created while `instance` refers to a live
// instance, destroys `self`'s object and returns false; otherwise makes `self` the instance,
// keeps its object across scene loads and returns true.
template <class T>
bool ClaimSingleton(Ref<T>& instance, T& self) {
  if (instance && instance.Get() != &self) {
    self.GetEngine().Destroy(self.GetObject());
    return false;
  }
  instance = Ref<T>(&self);
  Object* root = &self.GetObject();
  while (root->Parent())
    root = root->Parent();
  self.GetEngine().DontDestroyOnLoad(*root);
  return true;
}

template <class Fn>
void Engine::ForEachActiveComponent(Fn&& fn) const {
  for (Component* c : all_) {
    if (c && c->IsAlive() && c->GetObject().ActiveInHierarchy()) {
      if (!fn(*c)) return;
    }
  }
}

template <class T>
T* Engine::FindComponent() const {
  T* found = nullptr;
  ForEachActiveComponent([&](Component& c) {
    found = dynamic_cast<T*>(&c);
    return found == nullptr;
  });
  return found;
}

template <class T, class Fn>
void Engine::ForEachComponent(Fn&& fn) const {
  ForEachActiveComponent([&](Component& c) {
    if (auto* t = dynamic_cast<T*>(&c)) fn(*t);
    return true;
  });
}

template <class T>
std::vector<T*> Engine::FindComponents() const {
  std::vector<T*> out;
  ForEachActiveComponent([&](Component& c) {
    if (auto* t = dynamic_cast<T*>(&c)) out.push_back(t);
    return true;
  });
  return out;
}

}  // namespace platform
