/*
 * Links a slider to one of the two static sensitivities in RebindSaveLoad: enabling copies the
 * value to the slider, SetValue writes it back. Every slider of the same type therefore edits the
 * same value, and any type other than Joystick means the mouse.
 */
#include "input/sensitivity_slider.h"

#include "input/binding_persistence.h"
#include "platform/reflect/registration.h"
#include "platform/ui/slider.h"

DH_ENUM(S_SensivitySlider::SensivityType, Mouse, Joystick)
DH_COMPONENT(S_SensivitySlider, platform::Component, sensivityType, slider, SetValue)

void S_SensivitySlider::OnEnable() {
  platform::Slider* s = slider.Get();
  if (!s) return;
  s->SetValue(sensivityType == SensivityType::Joystick ? RebindSaveLoad::StickSensivity
                                                       : RebindSaveLoad::MouseSensivity);
}

void S_SensivitySlider::SetValue(float value) {
  if (sensivityType == SensivityType::Joystick) {
    RebindSaveLoad::StickSensivity = value;
  } else {
    RebindSaveLoad::MouseSensivity = value;
  }
}
