/*
 * Plays a list of steps as a coroutine, one play at a time. PlayFeedbacks ends the current play,
 * raises playCount_ and hands that number to Run, which checks after each step whether it is still
 * the current play.
 */
#include "platform/kits/feedback_player.h"

#include "platform/audio/audio_source.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/reflect/registration.h"

DH_TYPE(platform::FeedbackStep, action, target, seconds)
DH_COMPONENT(platform::FeedbackPlayer, platform::Component, steps, OnFeedbackEvent, PlayFeedbacks,
             StopFeedbacks)

namespace platform {

void FeedbackPlayer::PlayFeedbacks() {
  if (!GetObject().ActiveInHierarchy()) return;
  StopFeedbacks();
  ++playCount_;
  // Set before the sequence starts, because a list without waits finishes inside StartSequence and
  // clears the flag there.
  playing_ = true;
  sequence_ = StartSequence(Run(playCount_));
}

void FeedbackPlayer::StopFeedbacks() {
  if (!playing_) return;
  playing_ = false;
  StopSequence(sequence_);
}

// If an event handler restarts play 1, playCount_ becomes 2 and the old run leaves without
// clearing playing_, which now belongs to play 2.
Sequence FeedbackPlayer::Run(int play) {
  // Copied: a step may change the list (for example by loading other data) while waiting.
  const std::vector<FeedbackStep> list = steps;
  for (const FeedbackStep& step : list) {
    if (step.action == "show" || step.action == "hide") {
      if (Object* target = step.target.Get()) target->SetActive(step.action == "show");
    } else if (step.action == "wait") {
      co_await WaitSeconds{step.seconds};
    } else if (step.action == "sound") {
      // Raw tells a target that was never given from one that no longer exists: the first falls
      // back to this object, the second is skipped.
      const Object* on = step.target.Raw() ? step.target.Get() : &GetObject();
      if (auto* source = on ? on->GetComponent<AudioSource>() : nullptr) source->Play();
    } else if (step.action == "event") {
      OnFeedbackEvent.Invoke();
    } else {
      Log::Warning("FeedbackPlayer: unknown step \"" + step.action + "\"", &GetObject());
    }
    // A step may have stopped this play or started a new one.
    if (!playing_ || playCount_ != play) co_return;
  }
  playing_ = false;
}

}  // namespace platform
