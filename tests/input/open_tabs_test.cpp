/*
 * Follows a Tab press from the keyboard through the character component's tabsInput callback to
 * the S_OpenTabs component, which shows or hides its panel.
 */
#include <gtest/gtest.h>

#include "core/input_states.h"
#include "input/character_input.h"
#include "input/open_tabs.h"
#include "tests/core/input_flow_fixture.h"

TEST(OpenTabs, EachInfoPressTogglesThePanelAndDestroyedItStopsListening) {
  input_flow_test::InputFlow flow;
  platform::Object& panel = flow.h.Make("Tabs");
  panel.SetActive(false);
  flow.h.engine.BeginBatch();
  auto& chara = flow.player->AddComponent<CharacterKeyboardInput_InputSystem>();
  auto& tabs = flow.h.Make("OpenTabs").AddComponent<S_OpenTabs>();
  // Both references are set inside the batch, before S_OpenTabs is enabled and starts listening.
  tabs.charaInput = chara;
  tabs.TabsObj = panel;
  flow.h.engine.EndBatch();
  S_GameState::SwitchActionMap(InputStates::Gameplay);
  flow.Tap("<Keyboard>/tab");
  EXPECT_TRUE(panel.ActiveSelf());
  flow.Tap("<Keyboard>/tab");
  EXPECT_FALSE(panel.ActiveSelf());
  flow.h.engine.Destroy(tabs);
  flow.h.Frames(1);
  // The character component lives on, so a handler left here would point at a destroyed object.
  EXPECT_TRUE(chara.tabsInput.Empty());
}
