/*
 * Checks shots at coloured buttons against a colour sequence. A button passes its colour on
 * through OnClicked; the manager, subscribed while enabled, compares it with the colour due next.
 * Its only matching state is currentSequenceIndex.
 */
#include "world/button_password.h"

#include "platform/engine/log.h"
#include "platform/reflect/enum_names.h"
#include "platform/reflect/registration.h"

void S_ButtonPasswordObject::OnInteract() {
  S_Interactible::OnInteract();
  OnClicked.Invoke(type);
}

template <class Fn>
void S_ButtonPasswordManager::ForEachButton(Fn&& fn) const {
  // Pointers to the references avoid copying them; a button that is unassigned or gone is skipped.
  for (const auto* button : {&Btn_Blue, &Btn_Red, &Btn_Green, &Btn_Yellow, &Btn_Violet, &Btn_Brown})
    if (S_ButtonPasswordObject* b = button->Get()) fn(*b);
}

void S_ButtonPasswordManager::OnEnable() {
  ForEachButton([this](S_ButtonPasswordObject& b) {
    b.OnClicked.Add(this, &S_ButtonPasswordManager::ObjectClicked);
  });
}

void S_ButtonPasswordManager::OnDisable() {
  ForEachButton([this](S_ButtonPasswordObject& b) {
    b.OnClicked.Remove(this, &S_ButtonPasswordManager::ObjectClicked);
  });
}

void S_ButtonPasswordManager::ObjectClicked(ButtonSequenceType clickedObject) {
  platform::Log::Info(platform::EnumName(clickedObject), &GetObject());
  if (cheatCodeSequence.empty()) {
    // The loader refuses such data; a sequence emptied by code matches nothing.
    platform::Log::Warning("S_ButtonPasswordManager: no colour sequence to compare with",
                           &GetObject());
    return;
  }
  // Kept in range even if code set the counter: an index outside the sequence starts over.
  const auto length = static_cast<std::int32_t>(cheatCodeSequence.size());
  if (currentSequenceIndex < 0 || currentSequenceIndex >= length) currentSequenceIndex = 0;

  if (clickedObject == cheatCodeSequence[static_cast<std::size_t>(currentSequenceIndex)]) {
    // The counter moves first, so it equals the length once the last colour matches: for Blue,
    // Red, Green it goes 1, 2, 3.
    if (++currentSequenceIndex >= length) {
      ++successes_;
      OnPasswordCorrect.Invoke();
      // Reset after the event, so listeners still see the full count, and a value they store in
      // the counter is overwritten.
      currentSequenceIndex = 0;
    }
    return;
  }
  // With Blue, Red, Green, pressing Blue twice leaves 1, and Red, Green then completes the entry.
  currentSequenceIndex = clickedObject == cheatCodeSequence.front() ? 1 : 0;
}

DH_ENUM(ButtonSequenceType, Blue, Red, Green, Yellow, Violet, Brown)
DH_COMPONENT(S_ButtonPasswordObject, S_Interactible, type, OnInteract)
DH_COMPONENT(S_ButtonPasswordManager, platform::Component, cheatCodeSequence, currentSequenceIndex,
             OnPasswordCorrect, Btn_Blue, Btn_Red, Btn_Green, Btn_Yellow, Btn_Violet, Btn_Brown,
             ObjectClicked)
DH_ATTRIBUTE(S_ButtonPasswordManager, cheatCodeSequence, NotEmptyAttribute)
