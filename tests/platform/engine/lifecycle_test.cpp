/*
 * Pins down when and in what order the engine calls its components, from Awake to OnDestroy,
 * through batches, disabling, deferred destruction, singletons and application focus. Recorder
 * components write their calls as "name.Call" to a shared CallRecorder, and the tests compare that
 * list with the expected one. The CallRecorder is declared before the engine so that it is
 * destroyed after it, because components hold a reference to it and still report during teardown.
 */
#include <gtest/gtest.h>

#include "tests/support/harness.h"

namespace {

using testing_support::CallRecorder;
using testing_support::EngineHarness;

class Recorder : public platform::Component {
 public:
  Recorder(CallRecorder& r, std::string name) : r_(r), name_(std::move(name)) {}
  void Awake() override { r_.Add(name_, "Awake"); }
  void OnEnable() override { r_.Add(name_, "OnEnable"); }
  void Start() override { r_.Add(name_, "Start"); }
  void Update() override { r_.Add(name_, "Update"); }
  void LateUpdate() override { r_.Add(name_, "LateUpdate"); }
  void OnDisable() override { r_.Add(name_, "OnDisable"); }
  void OnDestroy() override { r_.Add(name_, "OnDestroy"); }
  void OnApplicationFocus(bool hasFocus) override {
    // The argument becomes part of the text, so gaining and losing focus count as different calls.
    r_.Add(name_, hasFocus ? "Focus(true)" : "Focus(false)");
  }
  void OnApplicationPause(bool paused) override {
    r_.Add(name_, paused ? "Pause(true)" : "Pause(false)");
  }

 private:
  CallRecorder& r_;
  std::string name_;
};

struct Early : Recorder {
  // Taken from the type given to AddComponent. Lower values run earlier, and a plain Recorder,
  // which has none, runs between Early and Late.
  static constexpr int executionOrder = -1000;
  using Recorder::Recorder;
};
struct Late : Recorder {
  static constexpr int executionOrder = 100000000;
  using Recorder::Recorder;
};

TEST(Lifecycle, BatchRunsEachPhaseInExecutionOrderThenCreationOrder) {
  CallRecorder r;  // outlives the engine, which reports to it while quitting
  EngineHarness h;
  auto& o = h.Make("o");
  // Outside a batch a component on an active object wakes as it is added, which would put
  // late.Awake first. The batch holds all four back until they can be sorted.
  h.engine.BeginBatch();
  o.AddComponent<Late>(r, "late");
  o.AddComponent<Recorder>(r, "plain1");
  o.AddComponent<Early>(r, "early");
  o.AddComponent<Recorder>(r, "plain2");
  h.engine.EndBatch();
  h.Frames(1);
  // Quitting tears everything down at once, so the last eight calls are in the list before it is
  // compared.
  h.engine.Quit();
  // Awake and OnEnable come as a pair for each component, whereas Start, Update and LateUpdate
  // each finish for all four before the next phase begins.
  const std::vector<std::string> expected = {
      "early.Awake", "early.OnEnable", "plain1.Awake", "plain1.OnEnable", "plain2.Awake",
      "plain2.OnEnable", "late.Awake", "late.OnEnable", "early.Start", "plain1.Start",
      "plain2.Start", "late.Start", "early.Update", "plain1.Update", "plain2.Update", "late.Update",
      "early.LateUpdate", "plain1.LateUpdate", "plain2.LateUpdate", "late.LateUpdate",
      // Quitting disables everything, then destroys everything, in creation order.
      "late.OnDisable", "plain1.OnDisable", "early.OnDisable", "plain2.OnDisable", "late.OnDestroy",
      "plain1.OnDestroy", "early.OnDestroy", "plain2.OnDestroy"};
  EXPECT_EQ(r.calls, expected);
}

// Enables a second component from its own Update.
class Enabler : public platform::Component {
 public:
  Enabler(CallRecorder& r, platform::Component* target) : r_(r), target_(target) {}
  void Update() override {
    r_.Add("enabler", "Update");
    // The check makes this a single event: in the second frame the target is already on and only
    // the Update is recorded.
    if (target_ && !target_->Enabled()) target_->SetEnabled(true);
  }

 private:
  CallRecorder& r_;
  platform::Component* target_;
};

TEST(Lifecycle, ComponentEnabledMidFrameStartsBeforeItsFirstUpdate) {
  CallRecorder r;  // outlives the engine, which reports to it while quitting
  EngineHarness h;
  auto& o = h.Make("o");
  auto& late = o.AddComponent<Recorder>(r, "late");
  // Awake and OnEnable have run by now but no frame has, so Start is still owed when the component
  // is enabled again.
  late.SetEnabled(false);
  o.AddComponent<Enabler>(r, &late);
  r.calls.clear();  // Awake of "late" ran when it was added
  // "late" is enabled in the first frame after its place in the Update order has passed, so its
  // first Update falls in the second.
  h.Frames(2);
  // "late" was created first, so once started it updates before "enabler".
  const std::vector<std::string> expected = {"enabler.Update", "late.OnEnable", "late.Start",
                                             "late.Update", "enabler.Update"};
  std::vector<std::string> filtered;
  for (const auto& c : r.calls) {
    if (c.find("LateUpdate") == std::string::npos) filtered.push_back(c);
  }
  EXPECT_EQ(filtered, expected);
}

TEST(Lifecycle, DeactivationDisablesAndReactivationEnablesWithoutSecondAwakeOrStart) {
  CallRecorder r;  // outlives the engine, which reports to it while quitting
  EngineHarness h;
  auto& parent = h.Make("parent");
  auto& child = parent.CreateChild("child");
  child.AddComponent<Recorder>(r, "c");
  h.Frames(1);
  // The component sits on the child and only the parent is switched, so the change has to travel
  // down the hierarchy.
  parent.SetActive(false);
  EXPECT_FALSE(child.ActiveInHierarchy());
  h.Frames(1);
  parent.SetActive(true);
  h.Frames(1);
  std::vector<std::string> filtered;
  for (const auto& c : r.calls) {
    // "Update" also matches LateUpdate, so both drop out and the calls made on a change of state
    // remain.
    if (c.find("Update") == std::string::npos) filtered.push_back(c);
  }
  const std::vector<std::string> expected = {"c.Awake", "c.OnEnable", "c.Start", "c.OnDisable",
                                             "c.OnEnable"};
  EXPECT_EQ(filtered, expected);
}

TEST(Lifecycle, ComponentOnInactiveObjectWakesOnFirstActivation) {
  CallRecorder r;  // outlives the engine, which reports to it while quitting
  EngineHarness h;
  auto& o = h.Make("o");
  // Inactive before the component is added, so not even Awake runs, and a whole frame passes
  // without a call.
  o.SetActive(false);
  o.AddComponent<Recorder>(r, "c");
  h.Frames(1);
  EXPECT_TRUE(r.calls.empty());
  o.SetActive(true);
  // Checked with no frame in between: activation itself runs Awake and OnEnable, while Start
  // waits.
  EXPECT_EQ(r.calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
}

TEST(Lifecycle, DestroyedTargetIsMissingAtOnceAndTornDownAtEndOfFrame) {
  CallRecorder r;  // outlives the engine, which reports to it while quitting
  EngineHarness h;
  auto& o = h.Make("o");
  auto& c = o.AddComponent<Recorder>(r, "c");
  h.Frames(1);
  platform::Ref<platform::Object> objectRef(o);
  platform::Ref<Recorder> componentRef(c);
  ASSERT_TRUE(objectRef && componentRef);
  h.engine.Destroy(o);
  // Only the object was passed to Destroy, yet references to its components go missing with it.
  // The memory is still there until teardown, so code must test the reference and not rely on a
  // plain pointer.
  EXPECT_FALSE(objectRef);
  EXPECT_FALSE(componentRef);
  EXPECT_EQ(objectRef.Get(), nullptr);
  EXPECT_EQ(r.calls.back(), "c.LateUpdate");  // teardown waits for the end of the frame
  h.Frames(1);
  EXPECT_EQ(r.calls.back(), "c.OnDestroy");
  EXPECT_EQ(h.engine.FindObject("o"), nullptr);
  // A new object may reuse the slot; the old handle stays missing.
  auto& again = h.Make("again");
  EXPECT_FALSE(objectRef);
  EXPECT_TRUE(platform::Ref<platform::Object>(again));
}

TEST(Lifecycle, DestroyingParentAndChildInOneFrameTearsDownOnce) {
  CallRecorder r;  // outlives the engine, which reports to it while quitting
  EngineHarness h;
  auto& parent = h.Make("parent");
  auto& child = parent.CreateChild("child");
  child.AddComponent<Recorder>(r, "c");
  // The child is marked for destruction by itself and again through its parent, and the count
  // below must still be one.
  h.engine.Destroy(child);
  h.engine.Destroy(parent);
  h.Frames(1);
  EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "c.OnDestroy"), 1);
}

// The game's scene-surviving singletons use ClaimSingleton in Awake.
class Keeper : public platform::Component {
 public:
  // Static, so it outlasts the engine of a single test; the test resets it at both ends to keep a
  // claim from leaking into another run.
  static inline platform::Ref<Keeper> instance;
  int state = 0;
  // The first claim fills the reference and moves the object to the persistent scene. A later one
  // finds it taken and destroys its own object, leaving the first untouched.
  void Awake() override { platform::ClaimSingleton(instance, *this); }
};

TEST(Lifecycle, SecondSurvivingSingletonRemovesItselfAndFirstKeepsState) {
  EngineHarness h;
  Keeper::instance.Reset();
  auto& first = h.Make("first");
  // Set after Awake has made the claim. A new Keeper starts at 0, so finding 7 later proves that
  // the first one stayed.
  first.AddComponent<Keeper>().state = 7;
  auto& second = h.Make("second");
  second.AddComponent<Keeper>();
  // The second object is removed at the end of a frame, so looking it up by name has to wait for
  // one.
  h.Frames(1);
  ASSERT_TRUE(Keeper::instance);
  EXPECT_EQ(Keeper::instance->state, 7);
  EXPECT_EQ(&Keeper::instance->GetObject().GetScene(), &h.engine.PersistentScene());
  EXPECT_EQ(h.engine.FindObject("second"), nullptr);
  EXPECT_NE(h.engine.FindObject("first"), nullptr);
  Keeper::instance.Reset();
}

}  // namespace

namespace {

struct FocusSubsystem final : platform::EngineSubsystem {
  explicit FocusSubsystem(CallRecorder& r) : r_(r) {}
  // Pause is not overridden, which is why the expected list has no subsystem line for it.
  void ApplicationFocus(bool hasFocus) override {
    r_.Add("subsystem", hasFocus ? "Focus(true)" : "Focus(false)");
  }
  CallRecorder& r_;
};

// Disables `target` when the focus goes.
struct FocusDisabler final : platform::Component {
  platform::Component* target = nullptr;
  void OnApplicationFocus(bool hasFocus) override {
    if (!hasFocus && target) target->SetEnabled(false);
  }
};

}  // namespace

TEST(Lifecycle, ApplicationFocusAndPauseReachSubsystemsThenLiveComponentsInExecutionOrder) {
  CallRecorder r;
  EngineHarness h;
  FocusSubsystem subsystem(r);
  h.engine.AddSubsystem(&subsystem);
  auto& o = h.Make("o");
  o.AddComponent<Late>(r, "late");
  // Created before its target and with the same execution order, so it is called first. By the
  // target's turn the target is off, which gives an OnDisable and no Focus(false).
  auto& disabler = o.AddComponent<FocusDisabler>();
  disabler.target = &o.AddComponent<Recorder>(r, "disabledByFocus");
  o.AddComponent<Early>(r, "early");
  // A disabled component and, below, one on an inactive object: neither may appear in the list.
  o.AddComponent<Recorder>(r, "off").SetEnabled(false);
  auto& hidden = h.Make("hidden");
  hidden.AddComponent<Recorder>(r, "inactive");
  hidden.SetActive(false);
  h.Frames(1);
  r.calls.clear();

  EXPECT_TRUE(h.engine.HasFocus());
  h.engine.SetApplicationFocus(true);  // already focused: nothing
  h.engine.SetApplicationFocus(false);
  // A repeated value is no change, so the list holds a single round of Focus(false).
  h.engine.SetApplicationFocus(false);
  h.engine.SetApplicationPause(true);
  h.engine.SetApplicationFocus(true);
  // Focus and pause are kept apart: regaining the focus does not end the pause.
  EXPECT_TRUE(h.engine.IsPaused());
  const std::vector<std::string> expected = {
      "subsystem.Focus(false)", "early.Focus(false)", "disabledByFocus.OnDisable",
      "late.Focus(false)",      "early.Pause(true)",  "late.Pause(true)",
      "subsystem.Focus(true)",  "early.Focus(true)",  "late.Focus(true)"};
  EXPECT_EQ(r.calls, expected);
  // The subsystem is declared after the engine and so destroyed before it; it is taken off first
  // so that the engine does not keep a pointer to it.
  h.engine.RemoveSubsystem(&subsystem);
  h.engine.Quit();
}
