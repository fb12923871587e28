#pragma once

#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/level_event.h"
#include "platform/engine/multicast.h"
#include "platform/engine/ref.h"
#include "platform/reflect/type_traits.h"
#include "world/interaction.h"

// The colours a password button can report.
enum class ButtonSequenceType : std::int32_t {
  Blue = 0,
  Red = 1,
  Green = 2,
  Yellow = 3,
  Violet = 4,
  Brown = 5,
};

// A coloured button of the password puzzle: reacts to a shot like any interactible, then
// reports its own colour through OnClicked, on every shot (also when a once-only button has
// already reacted).
class S_ButtonPasswordObject : public S_Interactible {
 public:
  ButtonSequenceType type = ButtonSequenceType::Blue;
  platform::Multicast<ButtonSequenceType> OnClicked;

  void OnInteract() override;
};

// Compares the colours of the shot buttons, one by one, with `cheatCodeSequence` and raises
// OnPasswordCorrect each time the whole sequence has been entered in order. Listens to its
// buttons while enabled; presses while disabled are not counted. The scene loader refuses a
// manager whose sequence is empty.
class S_ButtonPasswordManager : public platform::Component {
 public:
  platform::Array<ButtonSequenceType> cheatCodeSequence;
  // How many colours of the sequence have been matched so far.
  std::int32_t currentSequenceIndex = 0;
  platform::LevelEvent<> OnPasswordCorrect;
  platform::Ref<S_ButtonPasswordObject> Btn_Blue;
  platform::Ref<S_ButtonPasswordObject> Btn_Red;
  platform::Ref<S_ButtonPasswordObject> Btn_Green;
  platform::Ref<S_ButtonPasswordObject> Btn_Yellow;
  platform::Ref<S_ButtonPasswordObject> Btn_Violet;
  platform::Ref<S_ButtonPasswordObject> Btn_Brown;

  // One press. The colour counted is the pressed button's own `type`. A wrong press restarts
  // the entry: at 1 when it is the sequence's first colour, else at 0.
  void ObjectClicked(ButtonSequenceType clickedObject);
  // Correct sequences entered since the manager was created (for the run report).
  [[nodiscard]] int Successes() const { return successes_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  template <class Fn>
  void ForEachButton(Fn&& fn) const;

  int successes_ = 0;
};
