/*
 * Checks how the camera component turns look input into horizontal and vertical values. Some tests
 * hand it a callback context directly; others queue device values and run a frame, so that the
 * value arrives through the Rotate action. The component listens only while the game state is
 * Gameplay: switching there attaches its handler, and switching to another state detaches it and
 * zeroes the look.
 */
#include <gtest/gtest.h>

#include "core/input_states.h"
#include "input/camera_input.h"
#include "tests/core/input_flow_fixture.h"

using platform::DeviceKind;
using platform::Vec2;

namespace {

struct CameraInputTest : ::testing::Test, input_flow_test::InputFlow {
  CameraMouseInput_InputSystem* camera = nullptr;

  void SetUp() override {
    platform::Object& head = h.Make("Camera");
    // The batch keeps the component from being enabled before it has its playerInput.
    h.engine.BeginBatch();
    camera = &head.AddComponent<CameraMouseInput_InputSystem>();
    camera->playerInput = playerInput;
    h.engine.EndBatch();
    // This comes after the batch, when the component is enabled and can receive the state change
    // that attaches its handler.
    S_GameState::SwitchActionMap(InputStates::Gameplay);
  }
};

}  // namespace

TEST_F(CameraInputTest, LookValuesByDeviceKindDeadZoneAndInversion) {
  struct Case {
    DeviceKind device;
    Vec2 value;
    bool invertH, invertV;
    float horizontal, vertical;
  };
  // The gamepad dead zone goes by the length of the vector: (0.015, 0.01) is dropped, while (0.02,
  // 0.01), about 0.022 long, passes unchanged. Vertical look has its sign flipped, so 0.2 reads as
  // -0.2 unless inverted. Touchscreen and pen values give zero.
  const Case cases[] = {
      {DeviceKind::Gamepad, Vec2(0.015F, 0.01F), false, false, 0, 0},  // length ~0.018
      {DeviceKind::Gamepad, Vec2(0.02F, 0.01F), false, false, 0.02F, -0.01F},
      {DeviceKind::Mouse, Vec2(0.3F, 0.2F), false, false, 0.3F, -0.2F},
      {DeviceKind::Mouse, Vec2(0.3F, 0.2F), true, true, -0.3F, 0.2F},
      {DeviceKind::Mouse, Vec2(0.001F, 0), false, false, 0.001F, 0},  // unscaled, no dead zone
      {DeviceKind::Keyboard, Vec2(1, 0), false, false, 1, 0},
      {DeviceKind::Touchscreen, Vec2(5, 5), false, false, 0, 0},
      {DeviceKind::Pen, Vec2(5, 5), false, false, 0, 0},
  };
  for (const Case& c : cases) {
    platform::Device& device = input.GetDevice(c.device);
    platform::CallbackContext context;
    // The component tells the kind of device from the control, so any control of the device will
    // do.
    context.control = device.Controls().front().get();
    context.value = c.value;
    context.phase = platform::InputActionPhase::Performed;
    camera->invertHorizontalInput = c.invertH;
    camera->invertVerticalInput = c.invertV;
    // A leftover value is planted so that an expected zero must have been written by the handler.
    camera->mouseInput = Vec2(9, 9);
    camera->OnMouseInput(context);
    EXPECT_FLOAT_EQ(camera->GetHorizontalLook(), c.horizontal) << device.Name();
    EXPECT_FLOAT_EQ(camera->GetVerticalLook(), c.vertical) << device.Name();
  }
  camera->OnMouseInput(platform::CallbackContext{});  // no control at all
  EXPECT_EQ(camera->mouseInput, Vec2(0, 0));
}

TEST_F(CameraInputTest, MouseDeltaLooksForOneFrameThenFallsBackToZero) {
  input.QueueValue("<Mouse>/delta", Vec2(0.3F, 0.2F));
  h.Frames(1);
  EXPECT_FLOAT_EQ(camera->GetHorizontalLook(), 0.3F);
  EXPECT_FLOAT_EQ(camera->GetVerticalLook(), -0.2F);
  // No zero is queued: the mouse delta falls back by itself in a frame without movement.
  h.Frames(1);
  EXPECT_FLOAT_EQ(camera->GetHorizontalLook(), 0.0F);
}

TEST_F(CameraInputTest, TouchLookThroughTheVirtualMouseCountsAsMouse) {
  input.SendVirtual("<Mouse>/delta", Vec2(0.4F, 0));
  h.Frames(1);
  EXPECT_FLOAT_EQ(camera->GetHorizontalLook(), 0.4F);
}

TEST_F(CameraInputTest, ALookFromATouchscreenBindingIsDiscarded) {
  int index = -1;
  // Rotate is rebound to the touchscreen so that a touch does reach the handler. The drag from x =
  // 10 to x = 30 would otherwise turn the camera.
  platform::InputAction* rotate = camera->m_Input->Asset().FindBinding(
      camera->m_Input->Player().Rotate->Bindings()[0].id, index);
  ASSERT_TRUE(rotate->ApplyBindingOverride(index, {"<Touchscreen>/delta", "", ""}, nullptr));
  input.QueueTouch(0, platform::TouchPhase::Began, Vec2(10, 10));
  h.Frames(1);
  input.QueueTouch(0, platform::TouchPhase::Moved, Vec2(30, 10));
  h.Frames(1);
  EXPECT_EQ(camera->mouseInput, Vec2(0, 0));
}

TEST_F(CameraInputTest, LeavingGameplayZeroesUntilTheNextGameplayAndLook) {
  input.QueueValue("<Mouse>/delta", Vec2(1, 1));
  h.Frames(1);
  S_GameState::SwitchActionMap(InputStates::Pause);
  // No frame has run since the switch, so the zeroing happens in the state change itself.
  EXPECT_EQ(camera->GetHorizontalLook(), 0.0F);
  input.QueueValue("<Mouse>/delta", Vec2(1, 1));
  h.Frames(1);
  EXPECT_EQ(camera->GetHorizontalLook(), 0.0F);
  S_GameState::SwitchActionMap(InputStates::Gameplay);
  S_GameState::SwitchActionMap(InputStates::Gameplay);
  input.QueueValue("<Mouse>/delta", Vec2(2, 0));
  h.Frames(1);
  EXPECT_EQ(camera->GetHorizontalLook(), 2.0F);
}

TEST_F(CameraInputTest, WithoutPlayerInputEverySwitchLogsTheMissingReference) {
  // The switch in SetUp still had its reference and logged nothing, so the two switches below
  // account for both messages.
  camera->playerInput.Reset();
  S_GameState::SwitchActionMap(InputStates::Pause);
  S_GameState::SwitchActionMap(InputStates::Gameplay);
  EXPECT_EQ(h.log.Count("PlayerInputMissing in Reference"), 2);
}

TEST_F(CameraInputTest, RepeatedGameplayNotificationsAttachOnceSoOneOtherStateDetaches) {
  // SetUp already switched to Gameplay, so these are the second and third notifications. If each
  // one attached a handler, the single switch to Pause would leave some behind and the mouse would
  // still turn the camera.
  S_GameState::SwitchActionMap(InputStates::Gameplay);
  S_GameState::SwitchActionMap(InputStates::Gameplay);
  EXPECT_EQ(camera->m_Input->Player().Rotate->performed.Count(), 1);
  S_GameState::SwitchActionMap(InputStates::Pause);
  input.QueueValue("<Mouse>/delta", Vec2(1, 1));
  h.Frames(1);
  EXPECT_EQ(camera->GetHorizontalLook(), 0.0F);
  EXPECT_EQ(camera->m_Input->Player().Rotate->performed.Count(), 0);
}
