#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/level_event.h"
#include "platform/engine/ref.h"

namespace platform {

class Object;

// One step of a feedback sequence. `action` is one of
//   "show"  — activate `target`;
//   "hide"  — deactivate `target`;
//   "wait"  — wait `seconds` of game time;
//   "event" — raise the player's OnFeedbackEvent;
//   "sound" — play the clip of the audio source on `target` (on the player's own object
//             when no target is given) from its start.
// A show, hide or sound step whose target is missing is skipped.
struct FeedbackStep {
  std::string action;
  Ref<Object> target;
  float seconds = 0;
};

// The feedback player of the kits: plays the sequence of steps that scene data gives it.
// Steps up to the first wait run at once inside PlayFeedbacks; the rest run as a timed
// sequence on this component, which stops with its object. Playing again while playing
// starts over; StopFeedbacks ends the sequence where it is.
class FeedbackPlayer final : public Component {
 public:
  std::vector<FeedbackStep> steps;
  LevelEvent<> OnFeedbackEvent;

  void PlayFeedbacks();
  void StopFeedbacks();
  [[nodiscard]] bool IsPlaying() const { return playing_; }
  // How many times PlayFeedbacks has started the sequence.
  [[nodiscard]] int PlayCount() const { return playCount_; }

  void OnDisable() override { playing_ = false; }

 private:
  Sequence Run(int play);

  SequenceId sequence_{};
  bool playing_ = false;
  int playCount_ = 0;
};

}  // namespace platform
