// The input components as the scene loader and level-bound events see them.
#include "platform/input/player_input.h"
#include "platform/reflect/registration.h"

DH_COMPONENT(platform::PlayerInput, platform::Component, actions, defaultActionMap)
DH_COMPONENT(platform::OnScreenControl, platform::Component, m_ControlPath)
