#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/sequence.h"
#include "platform/kits/feedback_player.h"
#include "platform/kits/text_animator.h"

// A speech bubble that types a line out and lets it disappear 4 seconds after the line
// started. A new line cancels the disappearance still pending for the previous one, so
// every line stays up its full 4 seconds.
class S_BarkObject : public platform::Component {
 public:
  static constexpr double kDisappearAfter = 4.0;  // seconds of game time

  platform::Ref<platform::FeedbackPlayer> player;  // optional, played when a line starts
  platform::Ref<platform::TextAnimator> textLabel;
  platform::Ref<platform::Typewriter> writer;

  // Shows `text` from its first letter. The empty text, and a bubble whose object is not
  // active, drop the line.
  void Bark(const std::string& text);
  // Starts the disappearance now.
  void StopBark();

  // The label is emptied when the bubble is disabled.
  void OnDisable() override;

 private:
  platform::Sequence DisappearLater();

  platform::SequenceId pending_{};
  bool hasPending_ = false;
};

// A simpler bubble: sets the line at once (the empty text too) and restarts its feedback,
// which shows and animates the bubble.
class S_BarkUI : public platform::Component {
 public:
  platform::Ref<platform::FeedbackPlayer> player;  // optional
  platform::Ref<platform::TextAnimator> textLabel;

  void Bark(const std::string& text);
};

// The level's scripted dialogues, one line per call, reached from scene events (trigger
// areas along the route). When the dog's or the hell lines are exhausted, a further call
// loads "Menu" instead; the sacrifice comments repeat in a cycle.
class S_BarksCaller : public platform::Component {
 public:
  static constexpr const char* kMenuScene = "Menu";

  platform::Ref<S_BarkUI> barker;      // the dog's lines and the sacrifice comments
  platform::Ref<S_BarkUI> barkerDark;  // the hell lines
  std::vector<std::string> dogoDialogues;
  std::int32_t progress_CallDogoBark = 0;
  std::vector<std::string> sacrificeDialogue;
  std::int32_t progress_SacrificeBark = 0;
  std::vector<std::string> hellDialogue;
  std::int32_t progress_hellBark = 0;

  void CallDogoBark();
  // An empty comment list logs a warning and says nothing.
  void CommentOnSacrifice();
  void CommentOnHell();

 private:
  void SpeakInOrder(const std::vector<std::string>& lines, std::int32_t& progress,
                    const platform::Ref<S_BarkUI>& bubble, const char* what);
};

// The museum's remarks, spoken by number.
class S_BarksCallerMuseum : public platform::Component {
 public:
  platform::Ref<S_BarkUI> barker;
  std::vector<std::string> Comments;

  // Speaks remark `nbr` when there is one; a number past the end is ignored, a negative one
  // logs a warning.
  void StartBark(std::int32_t nbr);
};

// The progress-message sequencer: for a progress level, one message per bubble with delays
// between them, each level's messages once per run. One manager lives for the whole run: it
// survives scene loads, and a second one destroys its own object.
class S_BarkManager : public platform::Component {
 public:
  struct MessagePerProgress {
    std::vector<std::string> messages;  // message i goes to bubble i
    bool AlreadySeen = false;

    // messages[index], or the empty text outside the list.
    [[nodiscard]] std::string GetMessage(std::int32_t index) const;
  };

  std::vector<platform::Ref<S_BarkObject>> barks;  // in speaking order
  std::vector<MessagePerProgress> messagesPerProgress;
  bool Activated = true;
  static platform::Ref<S_BarkManager> Inst;

  // Waits `firstDelay` seconds, then gives each bubble its message of `currentProgress`,
  // waiting `delays` seconds after each. Nothing when not Activated, when that level's
  // messages were seen already, or (with a warning) when there is no such level.
  void DisplayLevelSelectMessages(std::int32_t currentProgress, float delays, float firstDelay);
  // Every bubble starts disappearing and the running sequences end.
  void ForceStop();
  // Progress sequences still running (for the run report).
  [[nodiscard]] int RunningSequences() const { return running_; }

  void Awake() override;
  void OnDisable() override;

 private:
  platform::Sequence Play(std::size_t progress, double delays, double firstDelay);

  int running_ = 0;
};
