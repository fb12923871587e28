/*
 * Toggles the tabs panel whenever the character input raises tabsInput, from Awake until
 * OnDestroy.
 */
#include "input/open_tabs.h"

#include "input/character_input.h"
#include "platform/engine/object.h"
#include "platform/reflect/registration.h"

DH_COMPONENT(S_OpenTabs, platform::Component, charaInput, TabsObj, OnTabs)

void S_OpenTabs::Awake() {
  if (CharacterKeyboardInput_InputSystem* input = charaInput.Get()) {
    input->tabsInput.Add(this, &S_OpenTabs::OnTabs);
    // Remembers which input was actually subscribed to, so OnDestroy removes the handler from that
    // one even if charaInput has been reassigned since.
    subscribed_ = charaInput;
  }
}

void S_OpenTabs::OnDestroy() {
  if (CharacterKeyboardInput_InputSystem* input = subscribed_.Get()) {
    input->tabsInput.Remove(this, &S_OpenTabs::OnTabs);
  }
  subscribed_.Reset();
}

void S_OpenTabs::OnTabs() {
  if (platform::Object* tabs = TabsObj.Get()) tabs->SetActive(!tabs->ActiveSelf());
}
