/*
 * Shows spoken lines in bubbles and decides which line comes next. S_BarkObject and S_BarkUI put a
 * text on a label; S_BarksCaller and S_BarksCallerMuseum choose a line by counter or number for an
 * S_BarkUI, while S_BarkManager runs a timed sequence over a list of S_BarkObject bubbles. The
 * timing lies in coroutines, so lists and references can change between two waits and are looked
 * up again after each.
 */
#include "world/barks.h"

#include <fmt/format.h>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/reflect/registration.h"

// ---- S_BarkObject ----

void S_BarkObject::Bark(const std::string& text) {
  // In the hierarchy, not only itself: a bubble under an inactive parent could not run the
  // timer that takes the line away again.
  if (text.empty() || !GetObject().ActiveInHierarchy()) return;
  // Without a label the line is dropped before the timer is touched, so a disappearance pending
  // for an earlier line still takes place.
  platform::TextAnimator* label = textLabel.Get();
  if (!label) {
    platform::Log::Warning("S_BarkObject: no text label to show the line", &GetObject());
    return;
  }
  label->SetText(text);
  if (platform::Typewriter* typewriter = writer.Get()) typewriter->StartShowingText(true);
  if (platform::FeedbackPlayer* feedback = player.Get()) feedback->PlayFeedbacks();
  // The previous line's timer would take this line away early: every line gets its own
  // full time on display.
  if (hasPending_) StopSequence(pending_);
  // Marks `pending_` as naming a timer that has yet to fire. With lines at seconds 0 and 3, the
  // first timer, due at 4, is stopped and the second line leaves at 7.
  hasPending_ = true;
  pending_ = StartSequence(DisappearLater());
}

platform::Sequence S_BarkObject::DisappearLater() {
  co_await platform::WaitSeconds{kDisappearAfter};
  // Cleared once the wait is over, so the next Bark does not try to stop a timer that has already
  // fired.
  hasPending_ = false;
  StopBark();
}

void S_BarkObject::StopBark() {
  if (platform::Typewriter* typewriter = writer.Get()) {
    typewriter->StartDisappearingText();
  } else if (platform::TextAnimator* label = textLabel.Get()) {
    label->SetText({});  // nothing to animate the disappearance with
  }
}

void S_BarkObject::OnDisable() {
  // Without this, a bubble that is enabled again could still show its last line.
  if (platform::TextAnimator* label = textLabel.Get()) label->SetText({});
}

// ---- S_BarkUI ----

void S_BarkUI::Bark(const std::string& text) {
  platform::FeedbackPlayer* feedback = player.Get();
  // Stopped before the text changes and played again after it, so the animation restarts with the
  // new line.
  if (feedback) feedback->StopFeedbacks();
  if (platform::TextAnimator* label = textLabel.Get()) {
    label->SetText(text);
  } else {
    platform::Log::Warning("S_BarkUI: no text label to show the line", &GetObject());
  }
  if (feedback) feedback->PlayFeedbacks();
}

// ---- S_BarksCaller ----

void S_BarksCaller::SpeakInOrder(const std::vector<std::string>& lines, std::int32_t& progress,
                                 const platform::Ref<S_BarkUI>& bubble, const char* what) {
  // Must come before the cast below: -1 as size_t is a huge number, which would pass for the end
  // of the list and load the menu.
  if (progress < 0) {
    platform::Log::Warning(fmt::format("S_BarksCaller: {} counter {} is negative, starting again "
                                       "from the first line",
                                       what, progress),
                           &GetObject());
    progress = 0;
  }
  // With three lines, calls one to three speak indices 0 to 2 and the fourth loads the menu. An
  // empty list loads it on the first call.
  if (static_cast<std::size_t>(progress) >= lines.size()) {
    GetEngine().LoadScene(kMenuScene);
    return;
  }
  S_BarkUI* speaker = bubble.Get();
  if (!speaker) {
    platform::Log::Warning(fmt::format("S_BarksCaller: no bubble for the {} lines", what),
                           &GetObject());
    return;
  }
  speaker->Bark(lines[static_cast<std::size_t>(progress)]);
  // `progress` refers to the caller's own counter and moves only after a line was handed over; a
  // call that finds no bubble leaves the same line for the next one.
  ++progress;
}

void S_BarksCaller::CallDogoBark() {
  SpeakInOrder(dogoDialogues, progress_CallDogoBark, barker, "dog");
}

void S_BarksCaller::CommentOnHell() {
  SpeakInOrder(hellDialogue, progress_hellBark, barkerDark, "hell");
}

void S_BarksCaller::CommentOnSacrifice() {
  // Tested first because the reset to 0 below gives a valid index only when there is at least one
  // comment.
  if (sacrificeDialogue.empty()) {
    platform::Log::Warning("S_BarksCaller: no sacrifice comments to speak", &GetObject());
    return;
  }
  // The wrap happens at the start of a call, not the end: with two comments the counter stands at
  // 2 after the second call, and the third call resets it to 0. A value out of range for another
  // reason is mended the same way.
  if (progress_SacrificeBark < 0 ||
      static_cast<std::size_t>(progress_SacrificeBark) >= sacrificeDialogue.size()) {
    progress_SacrificeBark = 0;
  }
  S_BarkUI* speaker = barker.Get();
  if (!speaker) {
    platform::Log::Warning("S_BarksCaller: no bubble for the sacrifice comments", &GetObject());
    return;
  }
  speaker->Bark(sacrificeDialogue[static_cast<std::size_t>(progress_SacrificeBark)]);
  ++progress_SacrificeBark;
}

// ---- S_BarksCallerMuseum ----

void S_BarksCallerMuseum::StartBark(std::int32_t nbr) {
  if (nbr < 0) {
    platform::Log::Warning(fmt::format("S_BarksCallerMuseum: no remark number {}", nbr),
                           &GetObject());
    return;
  }
  if (static_cast<std::size_t>(nbr) >= Comments.size()) return;
  if (S_BarkUI* speaker = barker.Get()) speaker->Bark(Comments[static_cast<std::size_t>(nbr)]);
}

// ---- S_BarkManager ----

platform::Ref<S_BarkManager> S_BarkManager::Inst;

// The empty text for an index outside the list makes S_BarkObject::Bark drop the line, so a level
// may have fewer messages than there are bubbles.
std::string S_BarkManager::MessagePerProgress::GetMessage(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= messages.size()) return {};
  return messages[static_cast<std::size_t>(index)];
}

void S_BarkManager::Awake() {
  platform::ClaimSingleton(Inst, *this);
}

void S_BarkManager::OnDisable() {
  ForceStop();
}

void S_BarkManager::DisplayLevelSelectMessages(std::int32_t currentProgress, float delays,
                                               float firstDelay) {
  if (!Activated) return;
  if (currentProgress < 0 ||
      static_cast<std::size_t>(currentProgress) >= messagesPerProgress.size()) {
    platform::Log::Warning(
        fmt::format("S_BarkManager: no messages for progress {}", currentProgress), &GetObject());
    return;
  }
  const auto progress = static_cast<std::size_t>(currentProgress);
  if (messagesPerProgress[progress].AlreadySeen) return;
  // Set before the sequence starts, so a second call during the waits does not start the same
  // messages again. A sequence cut short by ForceStop still counts as seen.
  messagesPerProgress[progress].AlreadySeen = true;
  // The index is passed rather than a reference to the entry, which would dangle if the vector
  // reallocated during a wait.
  StartSequence(Play(progress, delays, firstDelay));
}

platform::Sequence S_BarkManager::Play(std::size_t progress, double delays, double firstDelay) {
  // Counted while the sequence lives, however it ends (ForceStop destroys it mid-wait).
  struct Running {
    int& count;
    explicit Running(int& c) : count(c) { ++count; }
    ~Running() { --count; }
    // A copy would lower the count a second time when destroyed.
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
  } running(running_);

  co_await platform::WaitSeconds{firstDelay};
  // A bubble that is missing or has no message still takes up its delay. With three bubbles, a
  // first delay of 1 and delays of 2, the turns come at seconds 1, 3 and 5, and the log line at 7.
  for (std::size_t i = 0; i < barks.size(); ++i) {
    // Read at each step: the lists may change while the sequence waits.
    if (S_BarkObject* bubble = barks[i].Get(); bubble && progress < messagesPerProgress.size())
      bubble->Bark(messagesPerProgress[progress].GetMessage(static_cast<std::int32_t>(i)));
    co_await platform::WaitSeconds{delays};
  }
  platform::Log::Info(fmt::format("Progress messages {} done", progress), &GetObject());
}

void S_BarkManager::ForceStop() {
  for (const auto& ref : barks)
    if (S_BarkObject* bubble = ref.Get()) bubble->StopBark();
  StopAllSequences();
}

DH_COMPONENT(S_BarkObject, platform::Component, player, textLabel, writer, Bark, StopBark)
DH_COMPONENT(S_BarkUI, platform::Component, player, textLabel, Bark)
DH_COMPONENT(S_BarksCaller, platform::Component, barker, barkerDark, dogoDialogues,
             progress_CallDogoBark, sacrificeDialogue, progress_SacrificeBark, hellDialogue,
             progress_hellBark, CallDogoBark, CommentOnSacrifice, CommentOnHell)
DH_COMPONENT(S_BarksCallerMuseum, platform::Component, barker, Comments, StartBark)
DH_TYPE(S_BarkManager::MessagePerProgress, messages, AlreadySeen, GetMessage)
DH_COMPONENT(S_BarkManager, platform::Component, barks, messagesPerProgress, Activated, Inst,
             DisplayLevelSelectMessages, ForceStop)
