// Registration of the particle, highlight and movement kit components for scene data.

#include "platform/kits/highlight_effect.h"
#include "platform/kits/input_sources.h"
#include "platform/kits/particle_effect.h"
#include "platform/kits/radar_marker.h"
#include "platform/kits/walker_controller.h"
#include "platform/reflect/registration.h"

// Registers each kit component under its base class, with the fields and methods listed for it, so
// that scene data can refer to them. The two input sources are abstract and list no members; the
// walker's characterInput and cameraInput are the fields that refer to them.
DH_COMPONENT(platform::ParticleEffect, platform::Component, Play, Stop)
DH_COMPONENT(platform::HighlightEffect, platform::Component, highlighted, SetHighlighted)
DH_COMPONENT(platform::RadarMarker, platform::Component)
DH_COMPONENT(platform::CharacterInputSource, platform::Component)
DH_COMPONENT(platform::CameraInputSource, platform::Component)
DH_COMPONENT(platform::WalkerController, platform::Component, characterInput, cameraInput,
             cameraTransform, walkSpeed, cameraSpeed, gravity, jumpSpeed, pitchLimit,
             TrampolineStart, Teleport)
