/*
 * Loads the player's action asset through the real input system and checks it by name. It first
 * wants one map for each input state except Loading, then the exact binding lists of three button
 * actions, then the stick behind Move. The asset is found through the DH_DATA_DIR environment
 * variable, so the test stops at once when that is unset.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/input_states.h"
#include "platform/input/input_system.h"

// The player's action asset in data/input: a map per input state (Loading has none) and
// the actions the game looks up, bound the way a player expects.
TEST(PlayerActionAsset, HoldsAMapPerStateAndTheActionsTheGameLooksUp) {
  const char* data = std::getenv("DH_DATA_DIR");
  ASSERT_NE(data, nullptr);
  platform::InputSystem input(nullptr, std::filesystem::path(data) / "input");
  platform::AssetLoadResult result = input.LoadAsset("PlayerActions");
  ASSERT_TRUE(result.asset) << result.error;
  const platform::InputActionAsset& asset = *result.asset;
  // The range is written out by hand, so a state numbered above 10 goes unchecked until the bound
  // is raised.
  for (int s = 0; s <= 10; ++s) {
    const auto state = static_cast<InputStates>(s);
    if (state == InputStates::Loading) continue;
    EXPECT_NE(asset.FindActionMap(InputStateName(state)), nullptr) << InputStateName(state);
  }
  struct Row {
    const char* action;
    std::vector<std::string> paths;
  };
  const Row rows[] = {
      {"Tutorial/Skip",
       {"<Keyboard>/space", "<Keyboard>/enter", "<Keyboard>/escape", "<Mouse>/leftButton",
        "<Gamepad>/buttonSouth"}},
      {"Gameplay/Pause", {"<Keyboard>/escape", "<Gamepad>/start"}},
      {"Pause/ResumeGame", {"<Keyboard>/escape", "<Gamepad>/start"}},
  };
  for (const Row& row : rows) {
    const platform::InputAction* a = asset.FindAction(row.action);
    ASSERT_NE(a, nullptr) << row.action;
    EXPECT_EQ(a->Type(), platform::InputActionType::Button);
    std::vector<std::string> paths;
    for (const auto& b : a->Bindings())
      paths.push_back(b.path);
    // Whole lists are compared, so an extra binding or another order fails just as a missing one
    // does.
    EXPECT_EQ(paths, row.paths) << row.action;
  }
  const platform::InputAction* move = asset.FindAction("Move");
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->ExpectedControlType(), "Vector2");
  EXPECT_EQ(move->Bindings()[0].path, "<Gamepad>/leftStick");
}
