/*
 * Builds the game's action set from a JSON text compiled into the program. The constructor parses
 * that text into an asset it owns, then looks up the "Player" map and its actions once and keeps
 * plain pointers to them in player_. Users reach the actions through those pointers, so no name
 * lookup happens while input is handled. The pointers refer into the asset and must not be used
 * after the InputControls object is gone.
 */
#include "input/input_controls.h"

#include <cstdlib>

#include "platform/engine/log.h"

namespace {

// The map and action names are a contract with the constructor, which looks them up by the same
// spelling; rename them in both places. A mistake in this text does not show at compile time but
// when the first InputControls is constructed. The raw string ends only at the closing parenthesis
// followed by json and a quote, so quotes and parentheses inside need no escaping.
constexpr std::string_view kInputControls = R"json({
  "name": "InputControls",
  "maps": [
    {
      "name": "Player",
      "id": "6f1c2d0a-5b1e-4c8e-9a57-0d2b3f41a001",
      "actions": [
        {"name": "Shoot", "id": "6f1c2d0a-5b1e-4c8e-9a57-0d2b3f41a101", "type": "Button",
         "expectedControlType": "Button", "initialStateCheck": false,
         "bindings": [{"id": "6f1c2d0a-5b1e-4c8e-9a57-0d2b3f41a201", "path": "<Mouse>/leftButton"}]},
        {"name": "Info", "id": "6f1c2d0a-5b1e-4c8e-9a57-0d2b3f41a102", "type": "Button",
         "expectedControlType": "Button", "initialStateCheck": false,
         "bindings": [{"id": "6f1c2d0a-5b1e-4c8e-9a57-0d2b3f41a202", "path": "<Keyboard>/tab"}]},
        {"name": "Move", "id": "6f1c2d0a-5b1e-4c8e-9a57-0d2b3f41a103", "type": "Value",
         "expectedControlType": "Vector2", "initialStateCheck": true,
         "bindings": [
           {"id": "6f1c2d0a-5b1e-4c8e-9a57-0d2b3f41a203", "path": "<Gamepad>/leftStick"},
           {"id": "6f1c2d0a-5b1e-4c8e-9a57-0d2b3f41a207", "composite": "2DVector", "parts": [
             {"id": "6f1c2d0a-5b1e-4c8e-9a57-0d2b3f41a301", "name": "up", "path": "<Keyboard>/w"},
             {"id": "6f1c2d0a-5b1e-4c8e-9a57-0d2b3f41a302", "name": "down", "path": "<Keyboard>/s"},
             {"id": "6f1c2d0a-5b1e-4c8e-9a57-0d2b3f41a303", "name": "left", "path": "<Keyboard>/a"},
             {"id": "6f1c2d0a-5b1e-4c8e-9a57-0d2b3f41a304", "name": "right", "path": "<Keyboard>/d"}]},
           {"id": "6f1c2d0a-5b1e-4c8e-9a57-0d2b3f41a208", "composite": "2DVector", "parts": [
             {"id": "6f1c2d0a-5b1e-4c8e-9a57-0d2b3f41a305", "name": "up", "path": "<Keyboard>/upArrow"},
             {"id": "6f1c2d0a-5b1e-4c8e-9a57-0d2b3f41a306", "name": "down", "path": "<Keyboard>/downArrow"},
             {"id": "6f1c2d0a-5b1e-4c8e-9a57-0d2b3f41a307", "name": "left", "path": "<Keyboard>/leftArrow"},
             {"id": "6f1c2d0a-5b1e-4c8e-9a57-0d2b3f41a308", "name": "right", "path": "<Keyboard>/rightArrow"}]}]},
        {"name": "Jump", "id": "6f1c2d0a-5b1e-4c8e-9a57-0d2b3f41a104", "type": "Button",
         "expectedControlType": "Button", "initialStateCheck": false,
         "bindings": [{"id": "6f1c2d0a-5b1e-4c8e-9a57-0d2b3f41a204", "path": "<Keyboard>/space"}]},
        {"name": "Stop", "id": "6f1c2d0a-5b1e-4c8e-9a57-0d2b3f41a105", "type": "Button",
         "expectedControlType": "Button", "initialStateCheck": false,
         "bindings": [{"id": "6f1c2d0a-5b1e-4c8e-9a57-0d2b3f41a205", "path": "<Keyboard>/escape"}]},
        {"name": "Rotate", "id": "6f1c2d0a-5b1e-4c8e-9a57-0d2b3f41a106", "type": "Value",
         "expectedControlType": "Vector2", "initialStateCheck": true,
         "bindings": [{"id": "6f1c2d0a-5b1e-4c8e-9a57-0d2b3f41a206", "path": "<Mouse>/delta"}]}
      ]
    }
  ]
})json";

}  // namespace

std::string_view InputControls::Json() {
  return kInputControls;
}

InputControls::InputControls(platform::InputSystem* system) {
  // Every construction parses the text again, which gives each user separate actions with their
  // own handlers and enabled state.
  platform::AssetLoadResult result = platform::InputActionAsset::FromJson(kInputControls, system);
  if (!result.asset) {
    // The description is part of the program: failing here is a build fault, not bad data.
    platform::Log::Error("InputControls: " + result.error);
    std::abort();
  }
  // Ownership moves to asset_ before the lookups, so the pointers stored below refer to the asset
  // that lives as long as this object.
  asset_ = std::move(result.asset);
  player_.map = asset_->FindActionMap("Player");
  // The lookup results are stored unchecked: a new action needs an entry in the JSON, a field in
  // PlayerActions and a line here.
  player_.Shoot = player_.map->FindAction("Shoot");
  player_.Info = player_.map->FindAction("Info");
  player_.Move = player_.map->FindAction("Move");
  player_.Jump = player_.map->FindAction("Jump");
  player_.Stop = player_.map->FindAction("Stop");
  player_.Rotate = player_.map->FindAction("Rotate");
}
