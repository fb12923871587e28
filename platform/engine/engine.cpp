/*
 * Drives the frame loop and the life of scenes, objects and components. A component passes from
 * Register through Activate to the start queue, and after Start it joins the per-phase lists that
 * RunPhase walks. Calls made by game code can change nearly any list here, so loops swap a queue
 * out, index it afresh, or leave null entries in place of erasing. Destruction has two stages:
 * Destroy marks and queues, and FinishPendingDestroys later delivers the last calls, drops raw
 * pointers and then frees memory. Scene loads asked for during a frame also wait for its end.
 */
#include "platform/engine/engine.h"

#include <algorithm>
#include <functional>

#include "platform/engine/log.h"

namespace platform {
namespace {

// Absorbs rounding in summed times: adding 0.1 ten times gives slightly less than 1.0, which would
// otherwise delay a step or timed call by a frame.
constexpr double kTimeEpsilon = 1e-9;
// Fixed steps run per frame at most; a longer frame drops the rest of its physics time.
constexpr int kMaxFixedStepsPerFrame = 8;

// Serials are unique, so this is a strict total order: order -10 runs before 0, and within order 0
// serial 4 runs before 7.
bool RunsBefore(const Component* a, const Component* b) {
  if (a->ExecutionOrder() != b->ExecutionOrder()) return a->ExecutionOrder() < b->ExecutionOrder();
  return a->CreationSerial() < b->CreationSerial();
}

template <class Key>
bool KeyBefore(const Key& a, const Key& b) {
  // The runner is not compared, which lets Unlist search with a null one. The order must match
  // RunsBefore, because FlushList sorts by one and merges by the other.
  return a.order != b.order ? a.order < b.order : a.serial < b.serial;
}

// Visits `object` and its descendants, parents first. Indexed, because a lifecycle call made
// by `fn` may add children.
template <class Fn>
void ForSubtree(Object& object, Fn&& fn) {
  fn(object);
  for (std::size_t i = 0; i < object.Children().size(); ++i)
    ForSubtree(*object.Children()[i], fn);
}

// Visits the components of `object`; indexed for the same reason.
template <class Fn>
void ForComponents(Object& object, Fn&& fn) {
  for (std::size_t i = 0; i < object.Components().size(); ++i)
    fn(*object.Components()[i]);
}

// Removes from `list` the entries found in `doomed` (sorted), keeping the others in order.
// Only the pointers are read, not what they point to.
template <class Entry, class T>
void EraseListed(std::vector<Entry>& list, const std::vector<T*>& doomed) {
  if (doomed.empty()) return;
  std::erase_if(list, [&](const Entry& entry) {
    // `&*entry` yields the plain address for raw pointers and for unique_ptr alike. Erasing a
    // unique_ptr also deletes its object, which is how both Delete overloads free memory.
    return std::binary_search(doomed.begin(), doomed.end(), &*entry, std::less<>());
  });
}

template <class T>
void SortUnique(std::vector<T*>& items) {
  std::sort(items.begin(), items.end(), std::less<>());
  items.erase(std::unique(items.begin(), items.end()), items.end());
}

// Starts at the parent, so the object's own flag is not considered.
bool AncestorQueued(const Object& object, bool (*queued)(const Object&)) {
  for (const Object* o = object.Parent(); o; o = o->Parent()) {
    if (queued(*o)) return true;
  }
  return false;
}

}  // namespace

Scene::~Scene() = default;

Engine::Engine() {
  // The persistent scene must stay at index 0: LoadedScenes, LoadPrepared and Quit all treat the
  // entries from index 1 on as the ordinary scenes.
  scenes_.push_back(std::make_unique<Scene>(*this, "DontDestroyOnLoad"));
  persistent_ = scenes_.front().get();
}

Engine::~Engine() {
  Quit();
  scenes_.clear();
}

// ---------------------------------------------------------------------------------------
// Frame loop

void Engine::Tick(double deltaTime) {
  if (quit_) return;
  ++time_.frameCount;
  time_.deltaTime = deltaTime;
  time_.time += deltaTime;
  sequences_.SetClock(time_.time, time_.frameCount);

  for (EngineSubsystem* s : subsystems_)
    s->InputUpdate();

  // Frame time is banked and spent in whole fixed steps. With a step of 0.02, a frame of 0.05 runs
  // two steps and leaves 0.01; another 0.05 makes 0.06 and runs three.
  fixedAccumulator_ += deltaTime;
  int steps = 0;
  while (fixedAccumulator_ + kTimeEpsilon >= time_.fixedDeltaTime && time_.fixedDeltaTime > 0) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    // The ninth step is refused and the bank emptied, so one slow frame cannot burden the next
    // ones. A frame of 0.5 with a step of 0.02 runs eight steps and drops the remaining 0.34.
    if (++steps > kMaxFixedStepsPerFrame) {
      fixedAccumulator_ = 0;
      break;
    }
    time_.fixedTime += time_.fixedDeltaTime;
    RunPhase(FramePhase::kFixedUpdate);
    for (EngineSubsystem* s : subsystems_)
      s->PhysicsStep(time_.fixedDeltaTime);
    sequences_.ResumeAfterPhysicsStep();
  }

  // Comes before the Update phase so that a component started here is merged into that phase's
  // list and gets its first Update in the same frame.
  RunStarts();

  RunPhase(FramePhase::kUpdate);

  sequences_.ResumeDueOnTime();
  sequences_.ResumeNextFrame();
  RunTimers();

  RunPhase(FramePhase::kLateUpdate);

  for (EngineSubsystem* s : subsystems_)
    s->Render();

  // Checked here: most frames have neither, and the calls' set-up costs more than the check.
  if (!destroyObjects_.empty() || !destroyComponents_.empty()) FinishPendingDestroys();
  if (!pendingLoads_.empty()) FinishPendingLoads();
}

void Engine::RunStarts() {
  // A Start call may enable further components; they land in the emptied queue and are started by
  // another round of this loop, still before Update.
  while (!startQueue_.empty()) {
    std::vector<Component*> batch;
    batch.swap(startQueue_);
    std::sort(batch.begin(), batch.end(), RunsBefore);
    for (Component* c : batch) {
      c->startQueued_ = false;
      // A component disabled while it waited is skipped with its queued flag already cleared, so
      // enabling it again queues it afresh.
      if (c->started_ || !c->onEnabled_ || !c->IsAlive()) continue;
      // Set before the call: if Start disables and re-enables its own component, Activate then
      // lists it directly and does not queue a second Start.
      c->started_ = true;
      c->Start();
      if (c->onEnabled_ && c->IsAlive()) List(*c);
    }
  }
}

void Engine::RunPhase(FramePhase phase) {
  FlushList(phase);
  const PhaseList& list = phases_[static_cast<int>(phase)];
  // Neither `listed` nor `runs` is resized until the next flush, whatever the calls do.
  Component* const* entries = list.listed.data();
  std::size_t begin = 0;
  // Each run hands its runner the entries from the previous end up to its own. Ends of 3 and 5
  // give entries 0 to 2, then 3 and 4. Entries may turn null during the phase, when Unlist removes
  // a component.
  for (const Run& run : list.runs) {
    run.runner(entries + begin, entries + run.end);
    begin = run.end;
  }
}

void Engine::FlushList(FramePhase phase) {
  PhaseList& list = phases_[static_cast<int>(phase)];
  if (list.toList.empty() && !list.holes) return;
  // Merges the entries still listed with the joining ones, both in execution order, into
  // the kept room, then swaps it in.
  std::sort(list.toList.begin(), list.toList.end(), RunsBefore);
  mergedListed_.clear();
  mergedKeys_.clear();
  const std::size_t count = list.listed.size() + list.toList.size();
  mergedListed_.reserve(count);
  mergedKeys_.reserve(count);
  std::size_t i = 0;
  for (Component* joining : list.toList) {
    const ListKey key{joining->executionOrder_, joining->runners_[static_cast<int>(phase)],
                      joining->serial_};
    // A component that left and rejoined since the last flush has the same key as its own hole.
    // The hole does not sort before it, so the component is placed first and the hole is skipped
    // later, keeping the keys strictly ascending.
    for (; i < list.listed.size() && KeyBefore(list.keys[i], key); ++i) {
      if (list.listed[i] == nullptr) continue;
      mergedListed_.push_back(list.listed[i]);
      mergedKeys_.push_back(list.keys[i]);
    }
    mergedListed_.push_back(joining);
    mergedKeys_.push_back(key);
  }
  for (; i < list.listed.size(); ++i) {
    if (list.listed[i] == nullptr) continue;
    mergedListed_.push_back(list.listed[i]);
    mergedKeys_.push_back(list.keys[i]);
  }
  // The old vectors become the room for the next merge, of whichever phase, so their capacity is
  // reused.
  list.listed.swap(mergedListed_);
  list.keys.swap(mergedKeys_);
  list.toList.clear();
  list.holes = false;

  list.runs.clear();
  for (std::size_t e = 0; e < list.keys.size(); ++e) {
    // A run ends at the last entry or where the next runner differs. Runners A, A, B, A give three
    // runs ending at 2, 3 and 4: equal runners that are apart are not joined, as that would break
    // execution order.
    if (e + 1 == list.keys.size() || list.keys[e + 1].runner != list.keys[e].runner)
      list.runs.push_back({e + 1, list.keys[e].runner});
  }
}

// Joining takes effect at each phase's next flush. A started component re-enabled during Update
// therefore gets LateUpdate in this frame and Update from the next one.
void Engine::List(Component& c) {
  if (c.listed_) return;
  c.listed_ = true;
  for (int p = 0; p < kFramePhases; ++p) {
    if (c.runners_[p]) phases_[p].toList.push_back(&c);
  }
}

void Engine::Unlist(Component& c) {
  if (!c.listed_) return;
  c.listed_ = false;
  const ListKey key{c.executionOrder_, nullptr, c.serial_};
  for (int p = 0; p < kFramePhases; ++p) {
    if (!c.runners_[p]) continue;
    PhaseList& list = phases_[p];
    // Look among the joining ones first: a component that left and rejoined within one phase has a
    // hole in `listed` and its live entry in `toList`.
    auto pending = std::find(list.toList.begin(), list.toList.end(), &c);
    if (pending != list.toList.end()) {
      list.toList.erase(pending);
      continue;
    }
    // Keys stay when entries are nulled, so the search is exact.
    auto it = std::lower_bound(list.keys.begin(), list.keys.end(), key, KeyBefore<ListKey>);
    const auto index = static_cast<std::size_t>(it - list.keys.begin());
    if (index < list.listed.size() && list.listed[index] == &c) {
      // Nulled in place, because RunPhase may be walking this very array; FlushList closes the gap
      // before the phase runs again.
      list.listed[index] = nullptr;
      list.holes = true;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Lifecycle

void Engine::Register(Component& c) {
  c.serial_ = ++serial_;
  all_.push_back(&c);
  // On an inactive object the component is only recorded, and Awake waits until the object becomes
  // active.
  if (c.object_->ActiveInHierarchy()) Activate(c);
}

void Engine::Activate(Component& c) {
  // While a batch is open nothing wakes. The flag keeps a component from being queued twice, and
  // EndBatch calls this method again for each one queued.
  if (batch_ > 0) {
    if (!c.batchQueued_) {
      c.batchQueued_ = true;
      batchQueue_.push_back(&c);
    }
    return;
  }
  if (!c.IsAlive() || !c.object_->ActiveInHierarchy()) return;
  // Awake depends on the object being active, not on `enabled_`, so a disabled component is awoken
  // too. The state is checked again afterwards because Awake may deactivate or destroy the object.
  if (!c.awoken_) {
    c.awoken_ = true;
    c.Awake();
    if (!c.IsAlive() || !c.object_->ActiveInHierarchy()) return;
  }
  if (!c.enabled_ || c.onEnabled_) return;
  // Set before the call so that a component disabling itself inside OnEnable is seen as enabled by
  // Deactivate and receives its OnDisable. The check after the call then keeps it out of the
  // lists.
  c.onEnabled_ = true;
  c.OnEnable();
  if (!c.onEnabled_ || !c.IsAlive()) return;
  // Start is delivered once, so a component that has had it goes straight back to the phase lists
  // and skips the start queue.
  if (c.started_) {
    List(c);
  } else if (!c.startQueued_) {
    c.startQueued_ = true;
    startQueue_.push_back(&c);
  }
}

void Engine::Deactivate(Component& c) {
  if (!c.onEnabled_) return;
  // Cleared before OnDisable, so disabling again from within that call does nothing. A component
  // still in the start queue stays there, and RunStarts passes over it.
  c.onEnabled_ = false;
  Unlist(c);
  c.OnDisable();
}

void Engine::EndBatch() {
  // Batches nest: with two open, the first EndBatch only lowers the count from 2 to 1 and the
  // second wakes the components. A call with no batch open is ignored.
  if (batch_ == 0 || --batch_ > 0) return;
  while (!batchQueue_.empty()) {
    std::vector<Component*> queued;
    queued.swap(batchQueue_);
    // A scene build queues its components in creation order: mostly sorted already.
    if (!std::is_sorted(queued.begin(), queued.end(), RunsBefore)) {
      std::sort(queued.begin(), queued.end(), RunsBefore);
    }
    for (Component* c : queued) {
      c->batchQueued_ = false;
      Activate(*c);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Objects and destruction

Scene& Engine::CreateScene(std::string name) {
  scenes_.push_back(std::make_unique<Scene>(*this, std::move(name)));
  active_ = scenes_.back().get();
  return *active_;
}

Object& Engine::CreateObject(std::string name, Scene* scene) {
  if (!scene) scene = active_ ? active_ : &CreateScene("Untitled");
  auto object = std::unique_ptr<Object>(new Object(*scene, std::move(name)));
  Object& ref = *object;
  scene->roots_.push_back(std::move(object));
  Object::TouchTransform();
  return ref;
}

void Engine::Destroy(Object& object) {
  if (object.destroyQueued_) return;
  // The whole subtree is marked now, so handles fail at once, but only its top object is queued.
  // `onEnabled_` and `awoken_` are left alone: TearDown reads them later to decide which last
  // calls are due.
  ForSubtree(object, [&](Object& o) {
    o.destroyQueued_ = true;
    ForComponents(o, [&](Component& comp) {
      Component* c = &comp;
      c->StopAllSequences();
      c->CancelInvoke();
      Unlist(*c);
      c->destroyQueued_ = true;
      c->MarkDestroyed();
    });
    o.MarkDestroyed();
  });
  destroyObjects_.push_back(&object);
}

void Engine::Destroy(Component& component) {
  if (component.destroyQueued_) return;
  component.destroyQueued_ = true;
  component.StopAllSequences();
  component.CancelInvoke();
  Unlist(component);
  component.MarkDestroyed();
  destroyComponents_.push_back(&component);
}

void Engine::FinishPendingDestroys() {
  // OnDisable and OnDestroy may destroy more, which fills the queues again; the loop goes on until
  // both are empty.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    std::vector<Component*> components;
    components.swap(destroyComponents_);
    std::vector<Object*> objects;
    objects.swap(destroyObjects_);
    auto queued = [](const Object& o) { return o.destroyQueued_; };
    // Entries inside a subtree that is itself going are handled with that subtree.
    std::erase_if(components, [&](Component* c) {
      return c->object_->destroyQueued_ || AncestorQueued(*c->object_, queued);
    });
    // If a child is destroyed and then its parent, both are queued. Only the parent is kept, since
    // deleting it frees the child, and deleting the child as well would touch freed memory.
    std::erase_if(objects, [&](Object* o) { return AncestorQueued(*o, queued); });
    // Every one torn down, then forgotten by the lists in one pass, then deleted.
    for (Component* c : components)
      TearDown(*c);
    for (Object* o : objects)
      TearDown(*o);
    ForgetTornDown();
    Delete(components);
    Delete(objects);
  }
}

void Engine::ForgetTornDown() {
  // Sorted because EraseListed uses a binary search. The phase lists need no pass here: Unlist has
  // already taken these components out of them.
  SortUnique(tornDown_);
  EraseListed(all_, tornDown_);
  EraseListed(startQueue_, tornDown_);
  EraseListed(batchQueue_, tornDown_);
  tornDown_.clear();
}

void Engine::TearDown(Component& c) {
  if (c.onEnabled_) {
    c.onEnabled_ = false;
    c.OnDisable();
  }
  // OnDestroy goes only to components whose Awake ran. Both flags are cleared before their calls,
  // so a repeated teardown delivers nothing twice.
  if (c.awoken_) {
    c.awoken_ = false;
    c.OnDestroy();
  }
  tornDown_.push_back(&c);
}

// Each holding list is compacted once: erasing entries one at a time would move the rest of
// the list each time.
void Engine::Delete(std::vector<Component*> components) {
  std::vector<Object*> holders;
  for (Component* c : components)
    holders.push_back(c->object_);
  // Several components may share one object, and each object's list should be compacted just once.
  SortUnique(holders);
  SortUnique(components);
  for (Object* o : holders)
    EraseListed(o->components_, components);
}

void Engine::TearDown(Object& object) {
  // Two passes, so that every component in the subtree has had OnDisable before the first
  // OnDestroy. Stopping and unlisting is repeated here because UnloadScene arrives without a prior
  // Destroy.
  ForSubtree(object, [&](Object& o) {
    ForComponents(o, [&](Component& comp) {
      Component* c = &comp;
      c->StopAllSequences();
      c->CancelInvoke();
      Unlist(*c);
      if (c->onEnabled_) {
        c->onEnabled_ = false;
        c->OnDisable();
      }
    });
  });
  ForSubtree(object, [&](Object& o) {
    ForComponents(o, [&](Component& comp) {
      Component* c = &comp;
      c->MarkDestroyed();
      if (c->awoken_) {
        c->awoken_ = false;
        c->OnDestroy();
      }
    });
    o.MarkDestroyed();
  });
  // With any the calls above added.
  ForSubtree(object, [&](Object& o) {
    for (const auto& c : o.Components())
      tornDown_.push_back(c.get());
  });
}

void Engine::Delete(std::vector<Object*> objects) {
  if (objects.empty()) return;
  std::vector<std::vector<std::unique_ptr<Object>>*> holders;
  for (Object* o : objects)
    holders.push_back(o->parent_ ? &o->parent_->children_ : &o->scene_->roots_);
  SortUnique(holders);
  SortUnique(objects);
  // The holding lists own their objects, so erasing an entry frees it with its whole subtree.
  for (auto* list : holders)
    EraseListed(*list, objects);
  Object::TouchTransform();
}

void Engine::DontDestroyOnLoad(Object& object) {
  Object* root = &object;
  while (root->parent_)
    root = root->parent_;
  if (root->scene_ == persistent_) return;
  auto& roots = root->scene_->roots_;
  auto it =
      std::find_if(roots.begin(), roots.end(), [&](const auto& p) { return p.get() == root; });
  if (it == roots.end()) return;
  // Ownership is taken out before the erase, which would otherwise delete the object. The scene
  // pointer is then changed throughout the tree, because UnloadScene and Delete rely on it.
  std::unique_ptr<Object> owned = std::move(*it);
  roots.erase(it);
  ForSubtree(*owned, [&](Object& o) { o.scene_ = persistent_; });
  persistent_->roots_.push_back(std::move(owned));
}

// ---------------------------------------------------------------------------------------
// Scenes

std::vector<Scene*> Engine::LoadedScenes() const {
  std::vector<Scene*> out;
  LoadedScenes(out);
  return out;
}

void Engine::LoadedScenes(std::vector<Scene*>& out) const {
  out.clear();
  // The persistent scene is left out here and added last, so FindObject searches it after the
  // others.
  for (std::size_t i = 1; i < scenes_.size(); ++i)
    out.push_back(scenes_[i].get());
  out.push_back(persistent_);
}

void Engine::LoadScene(std::string name, LoadSceneMode mode) {
  pendingLoads_.push_back({std::move(name), mode});
}

bool Engine::LoadSceneNow(std::string_view name, LoadSceneMode mode) {
  if (!source_) {
    Log::Error("No scene source: cannot load scene " + std::string(name));
    return false;
  }
  // The data is prepared before anything is unloaded, so a failed load leaves the current scenes
  // untouched.
  ObjectBuilder build = source_->PrepareScene(name);
  if (!build) return false;
  return LoadPrepared(name, mode, build);
}

void Engine::UnloadScene(Scene& scene) {
  for (std::size_t i = 0; i < scene.roots_.size(); ++i)
    TearDown(*scene.roots_[i]);
  ForgetTornDown();
  // Queued destroys inside this scene must go before the scene is freed, or the next
  // FinishPendingDestroys would follow dangling pointers. Their last calls were delivered by the
  // teardown above.
  std::erase_if(destroyObjects_, [&](Object* o) { return o->scene_ == &scene; });
  std::erase_if(destroyComponents_, [&](Component* c) { return c->object_->scene_ == &scene; });
  if (active_ == &scene) active_ = nullptr;
  std::erase_if(scenes_, [&](const auto& s) { return s.get() == &scene; });
}

bool Engine::LoadPrepared(std::string_view name, LoadSceneMode mode, const ObjectBuilder& build) {
  if (mode == LoadSceneMode::Single) {
    FinishPendingDestroys();
    // Unloads from the newest back: with the persistent scene, A and B loaded, B goes first, then
    // A, and index 0 stays.
    while (scenes_.size() > 1)
      UnloadScene(*scenes_.back());
  }
  Scene& scene = CreateScene(std::string(name));
  // With waking held back until the scene is fully built, an Awake can find objects that were
  // created after its own.
  BeginBatch();
  build(scene, nullptr);
  EndBatch();
  sceneLoaded.Invoke(scene, mode);
  return true;
}

void Engine::FinishPendingLoads() {
  if (pendingLoads_.empty()) return;
  std::vector<PendingLoad> loads;
  // A load requested while these run goes into the emptied queue and waits for the end of the next
  // frame.
  loads.swap(pendingLoads_);
  for (const PendingLoad& load : loads)
    LoadSceneNow(load.name, load.mode);
}

Object* Engine::Instantiate(std::string_view templateName, Object* parent) {
  if (!source_) {
    Log::Error("No scene source: cannot instantiate " + std::string(templateName));
    return nullptr;
  }
  return Instantiate(source_->PrepareTemplate(templateName), parent);
}

Object* Engine::Instantiate(const ObjectBuilder& build, Object* parent) {
  if (!build) return nullptr;
  Scene* scene = parent ? &parent->GetScene() : (active_ ? active_ : &CreateScene("Untitled"));
  auto& list = parent ? parent->children_ : scene->roots_;
  const std::size_t before = list.size();
  BeginBatch();
  build(*scene, parent);
  EndBatch();
  // The copy's root is the first entry added, not the last, since an Awake may add siblings behind
  // it. If the parent had 3 children, the root is at index 3.
  return list.size() > before ? list[before].get() : nullptr;
}

Object* Engine::FindObject(std::string_view name) const {
  Object* found = nullptr;
  auto search = [&](auto& self, Object& o) -> bool {
    // An inactive or queued object hides its whole subtree. The search is otherwise depth first
    // and ends at the first match.
    if (!o.activeSelf_ || o.destroyQueued_) return false;
    if (o.name_ == name) {
      found = &o;
      return true;
    }
    for (const auto& c : o.children_) {
      if (self(self, *c)) return true;
    }
    return false;
  };
  for (Scene* s : LoadedScenes()) {
    for (const auto& root : s->roots_) {
      if (search(search, *root)) return found;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Application focus and pause

void Engine::SetApplicationFocus(bool hasFocus) {
  if (quit_ || focused_ == hasFocus) return;
  focused_ = hasFocus;
  // Walks a copy, so a subsystem may add or remove subsystems while handling the change.
  for (EngineSubsystem* s : std::vector<EngineSubsystem*>(subsystems_))
    s->ApplicationFocus(hasFocus);
  NotifyApplication(&Component::OnApplicationFocus, hasFocus);
}

void Engine::SetApplicationPause(bool paused) {
  if (quit_ || paused_ == paused) return;
  paused_ = paused;
  NotifyApplication(&Component::OnApplicationPause, paused);
}

void Engine::NotifyApplication(void (Component::*call)(bool), bool value) {
  // Handles: a handler may destroy or disable the others.
  std::vector<Ref<Component>> targets;
  for (Component* c : all_) {
    if (c->onEnabled_ && c->IsAlive()) targets.emplace_back(c);
  }
  // `all_` is in creation order and the sort is stable, so components of equal execution order
  // keep that order.
  std::stable_sort(targets.begin(), targets.end(),
                   [](const Ref<Component>& a, const Ref<Component>& b) {
                     return a.Raw()->ExecutionOrder() < b.Raw()->ExecutionOrder();
                   });
  for (const Ref<Component>& ref : targets) {
    Component* c = ref.Get();
    if (c && c->onEnabled_) (c->*call)(value);
  }
}

// ---------------------------------------------------------------------------------------
// Quitting

void Engine::Quit() {
  if (quit_) return;
  // Set first, so a handler that calls Quit again returns at once and later Ticks do nothing.
  quit_ = true;
  // Every component is disabled first, then every one destroyed, in creation order.
  for (std::size_t i = 0; i < all_.size(); ++i) {
    Component* c = all_[i];
    c->StopAllSequences();
    c->CancelInvoke();
    if (c->onEnabled_) {
      c->onEnabled_ = false;
      Unlist(*c);
      c->OnDisable();
    }
  }
  for (std::size_t i = 0; i < all_.size(); ++i) {
    Component* c = all_[i];
    c->MarkDestroyed();
    if (c->awoken_) {
      c->awoken_ = false;
      c->OnDestroy();
    }
  }
  all_.clear();
  // Emptied in place, not released: Quit may come from a call the frame is making.
  for (PhaseList& list : phases_) {
    std::fill(list.listed.begin(), list.listed.end(), nullptr);
    list.toList.clear();
    list.holes = true;
  }
  startQueue_.clear();
  batchQueue_.clear();
  destroyObjects_.clear();
  destroyComponents_.clear();
  pendingLoads_.clear();
  active_ = nullptr;
  // Frees the ordinary scenes with their objects. The persistent scene is only emptied, so
  // references to it hold until the engine is destroyed.
  scenes_.erase(scenes_.begin() + 1, scenes_.end());
  persistent_->roots_.clear();
}

// ---------------------------------------------------------------------------------------
// Repeating timed calls

std::uint64_t Engine::AddTimer(Component& owner, std::function<void()> call, double delay,
                               double period) {
  std::uint32_t index;
  if (!freeTimers_.empty()) {
    index = freeTimers_.back();
    freeTimers_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(timers_.size());
    timers_.push_back({});
  }
  Timer& t = timers_[index];
  t.owner = &owner;
  t.call = std::move(call);
  t.period = period;
  t.live = true;
  // The heap entry carries the slot's generation, to detect a cancelled timer, and the current
  // frame number, to keep the call out of the frame that scheduled it.
  timerHeap_.push_back({time_.time + delay, timerOrder_++, time_.frameCount, index, t.generation});
  // The comparison is reversed because the standard heap puts the greatest element in front: here
  // that is the earliest due, and among equals the first added.
  std::push_heap(timerHeap_.begin(), timerHeap_.end(), [](const TimerDue& a, const TimerDue& b) {
    return a.due != b.due ? a.due > b.due : a.order > b.order;
  });
  // Slot 3 with generation 1 gives 3 * 4294967296 + 1 = 12884901889; CancelTimer splits it again.
  return (static_cast<std::uint64_t>(index) << 32) | t.generation;
}

void Engine::CancelTimer(std::uint64_t id) {
  const auto index = static_cast<std::uint32_t>(id >> 32);
  const auto generation = static_cast<std::uint32_t>(id & 0xffffffffu);
  if (index >= timers_.size()) return;
  Timer& t = timers_[index];
  if (!t.live || t.generation != generation) return;
  t.live = false;
  t.call = nullptr;
  // Raising the generation makes the old id and any heap entry stale. The entry stays in the heap
  // until RunTimers pops and skips it, so cancelling needs no heap search.
  ++t.generation;
  freeTimers_.push_back(index);
}

void Engine::RunTimers() {
  auto later = [](const TimerDue& a, const TimerDue& b) {
    return a.due != b.due ? a.due > b.due : a.order > b.order;
  };
  // Entries for later frames are held here until the loop ends. Pushed back at once, one that is
  // already due would be popped again in this same loop.
  std::vector<TimerDue> carry;
  while (!timerHeap_.empty() && timerHeap_.front().due <= time_.time + kTimeEpsilon) {
    std::pop_heap(timerHeap_.begin(), timerHeap_.end(), later);
    TimerDue due = timerHeap_.back();
    timerHeap_.pop_back();
    Timer& t = timers_[due.index];
    if (!t.live || t.generation != due.generation) continue;
    if (due.frame == time_.frameCount) {
      carry.push_back(due);
      continue;
    }
    // Copy: the call may cancel this timer or add others, which can move `timers_`.
    const std::function<void()> call = t.call;
    const double period = t.period;
    call();
    // Looked up again because the call may have grown `timers_`, and checked again because it may
    // have cancelled this timer or let its slot be reused.
    Timer& after = timers_[due.index];
    if (!after.live || after.generation != due.generation) continue;
    // A period of zero or less means a single call, after which the slot is freed.
    if (period <= 0) {
      CancelTimer((static_cast<std::uint64_t>(due.index) << 32) | due.generation);
      continue;
    }
    // The next time counts from the due time, not from now, so the rhythm does not drift. A timer
    // due at 1.0 with period 0.1, run at 1.35, is next due at 1.1: it catches up by one call per
    // frame.
    carry.push_back({due.due + period, timerOrder_++, time_.frameCount, due.index, due.generation});
  }
  for (const TimerDue& d : carry) {
    timerHeap_.push_back(d);
    std::push_heap(timerHeap_.begin(), timerHeap_.end(), later);
  }
}

void Engine::RemoveSubsystem(EngineSubsystem* subsystem) {
  std::erase(subsystems_, subsystem);
}

// ---------------------------------------------------------------------------------------
// Start-up hooks

namespace {
std::vector<std::pair<std::string, std::function<void(Engine&)>>>& Hooks() {
  // Built on first use, so hooks can be added from static initialisers whatever order those run
  // in.
  static std::vector<std::pair<std::string, std::function<void(Engine&)>>> hooks;
  return hooks;
}
}  // namespace

void StartupHooks::Add(std::string name, std::function<void(Engine&)> hook) {
  Hooks().emplace_back(std::move(name), std::move(hook));
}

const std::vector<std::pair<std::string, std::function<void(Engine&)>>>& StartupHooks::All() {
  return Hooks();
}

void Engine::RunStartupHooks() {
  if (hooksRan_) return;
  // The hook list is shared by the process, while this flag belongs to one engine. It is set
  // before the loop, so a hook calling back here does not run them again.
  hooksRan_ = true;
  for (const auto& [name, hook] : Hooks())
    hook(*this);
}

}  // namespace platform
