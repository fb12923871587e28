/*
 * Follows input from queued control values to the started, performed and canceled callbacks of
 * actions. Each test builds an asset from JSON against an InputSystem, enables all or part of it,
 * queues values and calls InputUpdate, which is when queued values reach the actions. PhaseLog
 * turns the callbacks into lines of phase, value and control path. The last tests destroy the
 * system before the asset, to show that actions cope without it.
 */
#include <gtest/gtest.h>

#include "platform/input/actions.h"
#include "platform/input/input_system.h"
#include "tests/platform/input/input_test_util.h"

using input_test::Binding;
using input_test::Build;
using input_test::OneAction;
using input_test::PhaseLog;
using platform::InputSystem;
using platform::Vec2;
using Lines = std::vector<std::string>;

namespace {

struct ButtonAction : ::testing::Test {
  // Member order matters: the asset is built with the input system, action refers into the asset,
  // and destruction runs in reverse so that the asset goes before the system.
  InputSystem input;
  std::unique_ptr<platform::InputActionAsset> asset =
      Build(OneAction("Button", "Button", Binding("b1", "<Gamepad>/rightTrigger")), &input);
  platform::InputAction& action = *asset->FindAction("A");
  PhaseLog log;

  void SetUp() override {
    input.QueueConnect(platform::DeviceKind::Gamepad, true);
    input.InputUpdate();
    // Attached before enabling, so that no callback can be missed.
    log.Attach(action);
    action.Enable();
  }
  void Trigger(float v) {
    input.QueueValue("<Gamepad>/rightTrigger", Vec2(v, 0));
    input.InputUpdate();
  }
};

}  // namespace

TEST_F(ButtonAction, StartsAndPerformsAtThePressPointAndCancelsOnRelease) {
  Trigger(0.4F);
  EXPECT_TRUE(log.lines.empty());
  // The press point is inclusive: 0.4 did nothing, while exactly 0.5 both starts and performs.
  Trigger(0.5F);
  EXPECT_EQ(log.lines, (Lines{"started 0.5,0 <Gamepad>/rightTrigger",
                              "performed 0.5,0 <Gamepad>/rightTrigger"}));
  Trigger(0.9F);  // further along while pressed: nothing new
  EXPECT_EQ(log.lines.size(), 2U);
  Trigger(0.0F);
  ASSERT_EQ(log.lines.size(), 3U);
  EXPECT_EQ(log.lines[2], "canceled 0,0 <Gamepad>/rightTrigger");
  EXPECT_EQ(log.contexts[2].control->GetDevice().Kind(), platform::DeviceKind::Gamepad);
}

TEST_F(ButtonAction, PressAndReleaseQueuedInOneFrameBothReachTheAction) {
  input.QueueValue("<Gamepad>/rightTrigger", Vec2(1, 0));
  input.QueueValue("<Gamepad>/rightTrigger", Vec2(0, 0));
  input.InputUpdate();
  // Started, performed and canceled. Keeping only the last value of the frame would lose the press
  // altogether.
  EXPECT_EQ(log.lines.size(), 3U);
  EXPECT_EQ(action.Phase(), platform::InputActionPhase::Waiting);
}

TEST_F(ButtonAction, DisablingAPressedActionCancelsItAndStopsListening) {
  Trigger(1);
  action.Disable();
  ASSERT_EQ(log.lines.size(), 3U);
  EXPECT_EQ(log.lines[2], "canceled 0,0 <Gamepad>/rightTrigger");
  // A release and a new press would add lines if the action were still listening.
  Trigger(0);
  Trigger(1);
  EXPECT_EQ(log.lines.size(), 3U);
  EXPECT_EQ(action.Phase(), platform::InputActionPhase::Disabled);
}

TEST_F(ButtonAction, AHandlerThatDisablesTheActionEndsTheRaise) {
  // The log was attached in SetUp and runs before this handler, so "started" is written before the
  // cancel that disabling causes.
  action.started.Add(this, [this](const platform::CallbackContext&) { action.Disable(); });
  Trigger(1);
  // started, then the cancel caused by disabling; never performed.
  EXPECT_EQ(log.lines,
            (Lines{"started 1,0 <Gamepad>/rightTrigger", "canceled 0,0 <Gamepad>/rightTrigger"}));
}

TEST(ValueAction, StartsPerformsOnEveryChangeAndCancelsAtTheDefault) {
  InputSystem input;
  auto asset =
      Build(OneAction("Value", "Vector2", Binding("b1", "<Gamepad>/leftStick"), true), &input);
  platform::InputAction& move = *asset->FindAction("A");
  PhaseLog log;
  log.Attach(move);
  move.Enable();
  input.QueueConnect(platform::DeviceKind::Gamepad, true);
  // The first value gives two lines, started and performed. Its repeat gives none because nothing
  // changed, the third performs again, and zero, the default, cancels.
  for (Vec2 v : {Vec2(0.5F, 0), Vec2(0.5F, 0), Vec2(0.25F, 0.5F), Vec2(0, 0)}) {
    input.QueueValue("<Gamepad>/leftStick", v);
    input.InputUpdate();
  }
  EXPECT_EQ(log.lines,
            (Lines{"started 0.5,0 <Gamepad>/leftStick", "performed 0.5,0 <Gamepad>/leftStick",
                   "performed 0.25,0.5 <Gamepad>/leftStick", "canceled 0,0 <Gamepad>/leftStick"}));
  EXPECT_EQ(move.ReadVector2(), Vec2(0, 0));
}

TEST(ValueAction, InitialStateCheckPerformsAtOnceWhenEnabledOnAnActuatedControl) {
  InputSystem input;
  input.QueueConnect(platform::DeviceKind::Gamepad, true);
  // The stick is moved before either asset exists and no update follows Enable, so any callback
  // must come from Enable itself.
  input.QueueValue("<Gamepad>/leftStick", Vec2(0, 1));
  input.InputUpdate();
  for (bool check : {true, false}) {
    auto asset =
        Build(OneAction("Value", "Vector2", Binding("b1", "<Gamepad>/leftStick"), check), &input);
    PhaseLog log;
    log.Attach(*asset->FindAction("A"));
    asset->FindAction("A")->Enable();
    // With the check, Enable raises started and performed; without it, a stick that is already
    // held goes unnoticed.
    EXPECT_EQ(log.lines.size(), check ? 2U : 0U) << "initial state check " << check;
  }
}

TEST(Actions, TheStrongestOfSeveralBoundControlsDrivesTheAction) {
  InputSystem input;
  auto asset =
      Build(OneAction("Value", "Vector2",
                      Binding("b1", "<Gamepad>/leftStick") + "," + Binding("b2", "<Mouse>/delta")),
            &input);
  platform::InputAction& a = *asset->FindAction("A");
  PhaseLog log;
  log.Attach(a);
  a.Enable();
  input.QueueConnect(platform::DeviceKind::Gamepad, true);
  input.QueueValue("<Gamepad>/leftStick", Vec2(0.2F, 0));
  input.QueueValue("<Mouse>/delta", Vec2(0, 3));
  input.InputUpdate();
  // The mouse value has length 3 against the stick's 0.2, so it wins although both arrived in the
  // same update.
  EXPECT_EQ(a.ReadVector2(), Vec2(0, 3));
  EXPECT_EQ(a.ActiveControl()->Path(), "<Mouse>/delta");
  input.InputUpdate();  // the delta is gone; the stick still holds
  EXPECT_EQ(a.ReadVector2(), Vec2(0.2F, 0));
  // Falling back to the weaker control counts as a change of value, so the action performs again
  // instead of canceling.
  EXPECT_EQ(log.lines.back(), "performed 0.2,0 <Gamepad>/leftStick");
}

TEST(Actions, VirtualDeviceValuesReachActionsAtTheNextUpdateAsTheirDeviceKind) {
  InputSystem input;
  auto asset = Build(OneAction("Value", "Vector2", Binding("b1", "<Mouse>/delta"), true), &input);
  platform::InputAction& look = *asset->FindAction("A");
  PhaseLog log;
  log.Attach(look);
  look.Enable();
  // Virtual values are queued too, so nothing is raised until the next update.
  input.SendVirtual("<Mouse>/delta", Vec2(0.3F, 0.2F));
  EXPECT_TRUE(log.lines.empty());
  input.InputUpdate();
  ASSERT_EQ(log.lines.size(), 2U);
  EXPECT_TRUE(log.contexts[1].control->GetDevice().IsVirtual());
  // A virtual device reports the kind it stands in for, which lets an ordinary mouse binding pick
  // it up.
  EXPECT_EQ(log.contexts[1].control->GetDevice().Kind(), platform::DeviceKind::Mouse);
  // A delta lasts for one update only, so an update with no new value brings it back to zero and
  // cancels.
  input.InputUpdate();
  EXPECT_EQ(log.lines.back(), "canceled 0,0 <Mouse>/delta");
}

TEST(Actions, MapsEnableAndDisableTheirActionsOnly) {
  InputSystem input;
  auto asset = Build(R"({"maps": [
      {"name": "One", "id": "m1", "actions": [
        {"name": "Jump", "id": "a1", "type": "Button", "bindings": [{"id": "b1", "path": "<Keyboard>/space"}]},
        {"name": "Fire", "id": "a2", "type": "Button", "bindings": [{"id": "b2", "path": "<Keyboard>/space"}]}]},
      {"name": "Two", "id": "m2", "actions": [
        {"name": "Jump", "id": "a3", "type": "Button", "bindings": [{"id": "b3", "path": "<Keyboard>/space"}]}]}]})",
                     &input);
  // All three actions are bound to the same key, so only which of them are enabled decides what a
  // press counts. The counters' addresses double as listener keys.
  int one = 0;
  int two = 0;
  asset->FindAction("One/Jump")->performed.Add(&one, [&](const platform::CallbackContext&) {
    ++one;
  });
  asset->FindAction("Two/Jump")->performed.Add(&two, [&](const platform::CallbackContext&) {
    ++two;
  });
  EXPECT_EQ(asset->FindAction("Jump"), asset->FindAction("One/Jump"));  // first map first
  EXPECT_EQ(asset->FindActionMap("Three"), nullptr);
  // A path with a map name searches that map alone; Fire exists only in One.
  EXPECT_EQ(asset->FindAction("Two/Fire"), nullptr);

  asset->FindActionMap("One")->Enable();
  EXPECT_TRUE(asset->FindActionMap("One")->Enabled());
  EXPECT_FALSE(asset->FindActionMap("Two")->Enabled());
  auto press = [&] {
    input.QueueValue("<Keyboard>/space", Vec2(1, 0));
    input.QueueValue("<Keyboard>/space", Vec2(0, 0));
    input.InputUpdate();
  };
  press();
  asset->FindAction("One/Fire")->Disable();
  // A map counts as enabled only while all its actions are: with Fire off it reports false, yet
  // One/Jump still responds to the next press.
  EXPECT_FALSE(asset->FindActionMap("One")->Enabled());
  asset->FindActionMap("Two")->Enable();
  press();
  asset->Disable();
  press();
  // One/Jump sees the first two presses and Two/Jump just the second; the third comes after the
  // whole asset was disabled.
  EXPECT_EQ(one, 2);
  EXPECT_EQ(two, 1);
}

TEST(Actions, Vector2CompositeCombinesFourKeys) {
  InputSystem input;
  // There is no "down" part, so the composite also has to work with a direction missing.
  auto asset =
      Build(OneAction("Value", "Vector2", R"({"id": "c", "composite": "2DVector", "parts": [
      {"id": "u", "name": "up", "path": "<Keyboard>/w"},
      {"id": "l", "name": "left", "path": "<Keyboard>/a"},
      {"id": "r", "name": "right", "path": "<Keyboard>/d"}]})"),
            &input);
  platform::InputAction& move = *asset->FindAction("A");
  PhaseLog log;
  log.Attach(move);
  move.Enable();
  input.QueueValue("<Keyboard>/w", Vec2(1, 0));
  input.QueueValue("<Keyboard>/d", Vec2(1, 0));
  input.InputUpdate();
  // Up and right give (1, 1), of length 1.414, which is scaled to length one: 1 / 1.414 = 0.7071
  // on each axis.
  EXPECT_NEAR(move.ReadVector2().x, 0.7071F, 1e-3F);
  EXPECT_NEAR(move.ReadVector2().y, 0.7071F, 1e-3F);
  // A composite reports a single key as its control, here the one whose press was queued last.
  EXPECT_EQ(log.contexts.back().control->Path(), "<Keyboard>/d");
  input.QueueValue("<Keyboard>/a", Vec2(1, 0));  // left and right cancel out
  input.InputUpdate();
  EXPECT_EQ(move.ReadVector2(), Vec2(0, 1));
}

TEST(Actions, ProcessorsApplyToTheBoundValue) {
  InputSystem input;
  auto asset = Build(
      OneAction(
          "Value", "Vector2",
          R"j({"id": "b", "path": "<Mouse>/delta", "processors": "invertVector2(invertX=false);scaleVector2(x=2,y=3)"
})j"),
      &input);
  asset->Enable();
  input.QueueValue("<Mouse>/delta", Vec2(1, 1));
  input.InputUpdate();
  // Only y is inverted, so (1, 1) becomes (1, -1), and scaling by 2 and 3 gives (2, -3). A sign
  // change and a scale give the same result in either order, so this does not pin down the order
  // of processors.
  EXPECT_EQ(asset->FindAction("A")->ReadVector2(), Vec2(2, -3));
}

TEST(Actions, AnAssetThatOutlivesItsSystemIsInert) {
  // Held by pointer so that the system can be destroyed while the asset lives on.
  auto input = std::make_unique<InputSystem>();
  auto asset = Build(OneAction("Button", "Button", Binding("b", "<Keyboard>/space")), input.get());
  asset->Enable();
  auto disabled =
      Build(OneAction("Button", "Button", Binding("b", "<Keyboard>/space")), input.get());
  input.reset();
  asset->Disable();
  asset->Enable();
  disabled->Enable();  // never hooked while the system lived
  // Enabled is the action's own state and still changes when there is no system left to listen to.
  EXPECT_TRUE(asset->FindAction("A")->Enabled());
  EXPECT_TRUE(disabled->FindAction("A")->Enabled());
}

TEST(Actions, AnActionHeldWhenItsSystemGoesCancelsLaterWithoutAControl) {
  auto input = std::make_unique<InputSystem>();
  auto asset = Build(OneAction("Button", "Button", Binding("b", "<Keyboard>/space")), input.get());
  asset->Enable();
  std::vector<const platform::Control*> cancels;
  asset->FindAction("A")->canceled.Add(
      &cancels, [&](const platform::CallbackContext& c) { cancels.push_back(c.control); });
  input->QueueValue("<Keyboard>/space", Vec2(1, 0));
  // The press leaves the action in progress, so it still owes a cancel when the system goes.
  input->InputUpdate();
  input.reset();  // the keyboard and its controls are gone
  asset->Disable();
  ASSERT_EQ(cancels.size(), 1U);
  // One cancel in all, with a null control, since a pointer to the old key would dangle. Handlers
  // of canceled must therefore check the control before using it.
  EXPECT_EQ(cancels[0], nullptr);
}
