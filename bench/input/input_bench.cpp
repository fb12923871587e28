// The input update as the level runs it: the player's asset with its Tutorial and Gameplay
// maps enabled, and the two InputControls copies of the character and camera adapters.

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "input/input_controls.h"
#include "platform/input/input_system.h"

namespace {

std::string PlayerActionsJson() {
  std::ifstream in(std::string(DH_DATA_DIR) + "/input/PlayerActions.json");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Level {
  platform::InputSystem input;
  std::unique_ptr<platform::InputActionAsset> player;
  InputControls character{&input};
  InputControls camera{&input};
  int performed = 0;

  Level() {
    player = platform::InputActionAsset::FromJson(PlayerActionsJson(), &input).asset;
    player->FindActionMap("Tutorial")->Enable();
    player->FindActionMap("Gameplay")->Enable();
    character.Enable();
    camera.Enable();
    input.QueueConnect(platform::DeviceKind::Gamepad, true);
    input.InputUpdate();
  }
};

void BM_InputUpdateWithoutEvents(benchmark::State& state) {
  Level level;
  for (auto _ : state)
    level.input.InputUpdate();
}
BENCHMARK(BM_InputUpdateWithoutEvents);

// Press and release of a key bound to the character's Jump and the player's Skip: two
// events per iteration, each through the bound actions to their handlers.
void BM_KeyEventToPerformedCallback(benchmark::State& state) {
  Level level;
  level.character.Player().Jump->performed.Add(
      &level, [&level](const platform::CallbackContext&) { ++level.performed; });
  platform::Control& space = *level.input.GetKeyboard().Key("space");
  for (auto _ : state) {
    level.input.QueueValue(space, 1.0F);
    level.input.InputUpdate();
    level.input.QueueValue(space, 0.0F);
    level.input.InputUpdate();
  }
  benchmark::DoNotOptimize(level.performed);
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_KeyEventToPerformedCallback);

// A stick move reaching a Value action bound through a direct binding and a composite map.
void BM_StickEventToPerformedCallback(benchmark::State& state) {
  Level level;
  platform::Control& stick = level.input.GetGamepad().LeftStick();
  float x = 0.25F;
  for (auto _ : state) {
    x = x > 0.5F ? 0.25F : x + 0.125F;
    level.input.QueueValue(stick, platform::Vec2(x, 0));
    level.input.InputUpdate();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StickEventToPerformedCallback);

void BM_LoadPlayerActionAsset(benchmark::State& state) {
  platform::InputSystem input;
  const std::string json = PlayerActionsJson();
  for (auto _ : state) {
    auto result = platform::InputActionAsset::FromJson(json, &input);
    benchmark::DoNotOptimize(result.asset);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(json.size()) * state.iterations());
}
BENCHMARK(BM_LoadPlayerActionAsset);

// What each player's load costs once the file has been read: a copy of the checked asset.
void BM_CopyPlayerActionAsset(benchmark::State& state) {
  platform::InputSystem input;
  auto read = platform::InputActionAsset::FromJson(PlayerActionsJson(), nullptr);
  if (!read.asset) {
    state.SkipWithError(read.error.c_str());
    return;
  }
  for (auto _ : state) {
    auto copy = read.asset->CopyFor(&input);
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopyPlayerActionAsset);

void BM_CreateInputControls(benchmark::State& state) {
  platform::InputSystem input;
  for (auto _ : state) {
    InputControls controls(&input);
    benchmark::DoNotOptimize(&controls);
  }
}
BENCHMARK(BM_CreateInputControls);

}  // namespace
