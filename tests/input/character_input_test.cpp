/*
 * Checks how the character component turns stick, keyboard and mouse input into movement, jump,
 * fire and tabs. Values are queued on a device, a frame delivers them through the component's own
 * InputControls copy, and the test then reads the queries or the counters hooked to the two
 * callbacks. Entering Gameplay attaches the handlers; leaving it detaches them and zeroes the held
 * input. The last test compares the action set itself with a table.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/input_states.h"
#include "input/character_input.h"
#include "tests/core/input_flow_fixture.h"

using platform::Vec2;

namespace {

struct CharacterInputTest : ::testing::Test, input_flow_test::InputFlow {
  CharacterKeyboardInput_InputSystem* chara = nullptr;
  int fires = 0;
  int tabs = 0;

  void SetUp() override {
    h.engine.BeginBatch();
    chara = &player->AddComponent<CharacterKeyboardInput_InputSystem>();
    h.engine.EndBatch();
    // The counter's address serves as the key under which the handler is added.
    chara->fireInput.Add(&fires, [this] { ++fires; });
    chara->tabsInput.Add(&tabs, [this] { ++tabs; });
    // The gamepad has to be connected before stick values are queued for it.
    input.QueueConnect(platform::DeviceKind::Gamepad, true);
    S_GameState::SwitchActionMap(InputStates::Gameplay);
  }
  // The frame makes sure the value has been processed by the time this returns.
  void Send(const char* path, Vec2 v) {
    input.QueueValue(path, v);
    h.Frames(1);
  }
};

}  // namespace

TEST_F(CharacterInputTest, TheStickDrivesTheMovementQueriesUntilReleased) {
  Send("<Gamepad>/leftStick", Vec2(0.5F, 0));
  // The stick is sent once and not repeated, so the value must hold over the following frames
  // until a new one arrives.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(chara->GetHorizontalInput(), 0.5F);
    EXPECT_FLOAT_EQ(chara->GetVerticalInput(), 0.0F);
    h.Frames(1);
  }
  EXPECT_EQ(chara->GetMovementInput(), platform::Vec3(0.5F, 0, 0));
  Send("<Gamepad>/leftStick", Vec2(0, 0));
  EXPECT_EQ(chara->movementInput, Vec2(0, 0));
}

TEST_F(CharacterInputTest, TheKeyboardDrivesTheMovementAsTheStickDoes) {
  struct Case {
    std::vector<const char*> keys;
    Vec2 expected;
  };
  // Two keys at right angles give a vector of length 1, so each part is the square root of 0.5,
  // about 0.707, and diagonal movement is no faster than straight. Opposite keys cancel to zero.
  const float d = std::sqrt(0.5F);
  const Case cases[] = {
      {{"<Keyboard>/w"}, Vec2(0, 1)},
      {{"<Keyboard>/s"}, Vec2(0, -1)},
      {{"<Keyboard>/a"}, Vec2(-1, 0)},
      {{"<Keyboard>/d"}, Vec2(1, 0)},
      {{"<Keyboard>/w", "<Keyboard>/d"}, Vec2(d, d)},
      {{"<Keyboard>/upArrow", "<Keyboard>/leftArrow"}, Vec2(-d, d)},
      {{"<Keyboard>/w", "<Keyboard>/s"}, Vec2(0, 0)},
  };
  for (const Case& c : cases) {
    // All keys of a case are queued before the frame, so a pair is seen as pressed together.
    for (const char* key : c.keys)
      input.QueueValue(key, Vec2(1, 0));
    h.Frames(1);
    EXPECT_NEAR(chara->GetHorizontalInput(), c.expected.x, 1e-6) << c.keys[0];
    EXPECT_NEAR(chara->GetVerticalInput(), c.expected.y, 1e-6) << c.keys[0];
    // Releasing the keys returns the movement to zero, so one case cannot leak into the next.
    for (const char* key : c.keys)
      input.QueueValue(key, Vec2(0, 0));
    h.Frames(1);
    EXPECT_EQ(chara->movementInput, Vec2(0, 0)) << c.keys[0];
  }
}

TEST_F(CharacterInputTest, JumpIsHeldFromPressToRelease) {
  Send("<Keyboard>/space", Vec2(1, 0));
  EXPECT_TRUE(chara->GetJumpInput());
  h.Frames(2);
  EXPECT_TRUE(chara->GetJumpInput());
  Send("<Keyboard>/space", Vec2(0, 0));
  EXPECT_FALSE(chara->GetJumpInput());
}

TEST_F(CharacterInputTest, FireNeedsAValueAboveHalf) {
  struct Case {
    float value;
    int fires;
  };
  // The value must be greater than 0.5: exactly 0.5 does not fire.
  for (const Case c : {Case{0.4F, 0}, Case{0.5F, 0}, Case{1.0F, 1}}) {
    fires = 0;
    input.SendVirtual("<Mouse>/leftButton", Vec2(c.value, 0));
    h.Frames(1);
    // The release makes the next case a new press, and its frame shows that letting go does not
    // fire.
    input.SendVirtual("<Mouse>/leftButton", Vec2(0, 0));
    h.Frames(1);
    EXPECT_EQ(fires, c.fires) << "button value " << c.value;
  }
}

TEST_F(CharacterInputTest, InfoRaisesTabsWhenPressedNotWhenReleased) {
  Send("<Keyboard>/tab", Vec2(1, 0));
  EXPECT_EQ(tabs, 1);
  Send("<Keyboard>/tab", Vec2(0, 0));
  EXPECT_EQ(tabs, 1);
}

TEST_F(CharacterInputTest, LeavingGameplayZeroesAndReenteringWaitsForTheControlsToChange) {
  Send("<Gamepad>/leftStick", Vec2(0, 1));
  Send("<Keyboard>/space", Vec2(1, 0));
  S_GameState::SwitchActionMap(InputStates::Pause);
  EXPECT_EQ(chara->movementInput, Vec2(0, 0));
  EXPECT_FALSE(chara->jumpInput);
  Send("<Mouse>/leftButton", Vec2(1, 0));
  EXPECT_EQ(fires, 0);
  // The stick is still at (0, 1) and space is still down, but their held state is not picked up on
  // return. The stick has to change, here to 0.5, before movement is seen again.
  S_GameState::SwitchActionMap(InputStates::Gameplay);
  h.Frames(1);
  EXPECT_EQ(chara->movementInput, Vec2(0, 0));
  EXPECT_FALSE(chara->jumpInput);
  Send("<Gamepad>/leftStick", Vec2(0, 0.5F));
  EXPECT_EQ(chara->movementInput, Vec2(0, 0.5F));
}

TEST_F(CharacterInputTest, RepeatedGameplayNotificationsAttachOnce) {
  // With the switch in SetUp this makes three Gameplay notifications, yet one press must count
  // once.
  S_GameState::SwitchActionMap(InputStates::Gameplay);
  S_GameState::SwitchActionMap(InputStates::Gameplay);
  Send("<Mouse>/leftButton", Vec2(1, 0));
  Send("<Keyboard>/tab", Vec2(1, 0));
  EXPECT_EQ(fires, 1);
  EXPECT_EQ(tabs, 1);
  S_GameState::SwitchActionMap(InputStates::UI);  // one other state detaches everything
  // The button is still down from above, so it is released first; otherwise the second value would
  // not be a new press.
  Send("<Mouse>/leftButton", Vec2(0, 0));
  Send("<Mouse>/leftButton", Vec2(1, 0));
  EXPECT_EQ(fires, 1);
}

TEST_F(CharacterInputTest, EachUserHasItsOwnCopyOfTheActionSet) {
  InputControls other(&input);
  EXPECT_TRUE(chara->m_Input->Player().Enabled());
  EXPECT_FALSE(other.Player().Enabled());
  // Turning the other copy on and off must not touch the map that the component listens to.
  other.Enable();
  other.Disable();
  EXPECT_TRUE(chara->m_Input->Player().Enabled());
  EXPECT_EQ(Asset().FindAction("Shoot"), nullptr);  // the player's asset is another one
}

TEST_F(CharacterInputTest, DestroyedItLeavesNoHandlerOnTheStateCallback) {
  const int before = S_GameState::onStateChanged.Count();
  h.engine.Destroy(*chara);
  // The frame lets the destruction finish, which is when the handler must be gone from the shared
  // callback.
  h.Frames(1);
  EXPECT_EQ(S_GameState::onStateChanged.Count(), before - 1);
  S_GameState::SwitchActionMap(InputStates::Gameplay);  // would reach the freed component
}

TEST(CharacterInputWithoutPlayerInput, LogsOnEverySwitchAndTakesNoInput) {
  input_flow_test::InputFlow flow;
  // Unlike the fixture's player, this object has no player input beside the component, so each
  // state switch logs the missing reference and nothing is attached.
  platform::Object& lone = flow.h.Make("Lone");
  flow.h.engine.BeginBatch();
  auto& chara = lone.AddComponent<CharacterKeyboardInput_InputSystem>();
  flow.h.engine.EndBatch();
  flow.input.QueueConnect(platform::DeviceKind::Gamepad, true);
  S_GameState::SwitchActionMap(InputStates::Gameplay);
  S_GameState::SwitchActionMap(InputStates::Pause);
  EXPECT_EQ(flow.h.log.Count("PlayerInputMissing in Reference"), 2);
  S_GameState::SwitchActionMap(InputStates::Gameplay);
  flow.input.QueueValue("<Gamepad>/leftStick", Vec2(1, 0));
  flow.h.Frames(1);
  EXPECT_EQ(chara.movementInput, Vec2(0, 0));
}

TEST(InputControlsSet, HoldsTheSixPlayerActionsAsTabled) {
  // The action set can be built and inspected without an input system.
  InputControls controls(nullptr);
  struct Row {
    const char* name;
    platform::InputActionType type;
    const char* controlType;
    bool initialCheck;
    const char* path;
  };
  // The rows are compared by position, so their order must be that of the actions in the map. The
  // two Value actions are the ones with an initial state check.
  const Row rows[] = {
      {"Shoot", platform::InputActionType::Button, "Button", false, "<Mouse>/leftButton"},
      {"Info", platform::InputActionType::Button, "Button", false, "<Keyboard>/tab"},
      {"Move", platform::InputActionType::Value, "Vector2", true, "<Gamepad>/leftStick"},
      {"Jump", platform::InputActionType::Button, "Button", false, "<Keyboard>/space"},
      {"Stop", platform::InputActionType::Button, "Button", false, "<Keyboard>/escape"},
      {"Rotate", platform::InputActionType::Value, "Vector2", true, "<Mouse>/delta"},
  };
  const auto& actions = controls.Player().map->Actions();
  ASSERT_EQ(actions.size(), std::size(rows));
  EXPECT_EQ(controls.Asset().Name(), "InputControls");
  EXPECT_EQ(controls.Asset().Maps().size(), 1U);
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const platform::InputAction& a = *actions[i];
    EXPECT_EQ(a.Name(), rows[i].name);
    EXPECT_EQ(a.Type(), rows[i].type) << a.Name();
    EXPECT_EQ(a.ExpectedControlType(), rows[i].controlType) << a.Name();
    EXPECT_EQ(a.InitialStateCheck(), rows[i].initialCheck) << a.Name();
    // Move alone adds the keyboard composites after its stick (one head and four parts each).
    ASSERT_EQ(a.Bindings().size(), a.Name() == "Move" ? 11U : 1U) << a.Name();
    EXPECT_EQ(a.Bindings()[0].path, rows[i].path);
    EXPECT_FALSE(a.Bindings()[0].id.empty());
  }
  // The named Rotate member must point at the same action object as the sixth entry of the map.
  EXPECT_EQ(controls.Player().Rotate, actions[5].get());
}
