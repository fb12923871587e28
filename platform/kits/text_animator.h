#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component.h"

namespace platform {

// What a text animator label shows.
enum class TextState : std::int32_t {
  Hidden = 0,        // nothing on display (no text, or every letter gone)
  Revealing = 1,     // a typewriter is typing the text out
  Shown = 2,         // the whole text is on display
  Disappearing = 3,  // a typewriter is taking the letters away
};

// The text animator's label: holds a line and how many of its letters are on display, and
// writes the part on display into the text label widget (TextWidget) of its object, which
// is what gets drawn. When it wakes it takes the widget's text as its own.
//
// A letter is one UTF-8 character. Where the widget shows markup (a RichText or RichText3D,
// a Text with supportRichText, or no widget at all) a tag ("<b>", "</color>",
// "<color=#FF0000>") is no letter and appears together with the letter after it. Setting
// the text shows it whole; a Typewriter on the same object reveals and removes it letter by
// letter.
class TextAnimator final : public Component {
 public:
  // Replaces the text and shows it whole at once (the empty text: nothing, Hidden). Ends any
  // reveal or disappearance in progress.
  void SetText(std::string text);
  [[nodiscard]] const std::string& Text() const { return text_; }
  // The part on display: the text up to the last visible letter, tags before it included.
  [[nodiscard]] std::string VisibleText() const;
  [[nodiscard]] std::size_t LetterCount() const { return letterEnds_.size(); }
  [[nodiscard]] std::size_t VisibleLetters() const { return visible_; }
  [[nodiscard]] TextState State() const;

  // Driven by the typewriter. Reveal from the first letter with `restart`, else from what
  // is on display; an empty text stays Hidden.
  void BeginReveal(bool restart);
  // Letters leave from the last one; once none is left the text is emptied. Nothing on
  // display: the text is emptied at once.
  void BeginDisappear();
  // Moves the reveal or the disappearance on by `letters` (a fraction carries over).
  void Advance(double letters);

  void Awake() override;

 private:
  enum class Motion { None, Reveal, Disappear };
  void Split();
  void Finish();
  // Writes the part on display into the label widget, when there is one.
  void Publish() const;
  // How many bytes of the text show.
  [[nodiscard]] std::size_t VisibleLength() const;
  [[nodiscard]] bool ShowsMarkup() const;

  std::string text_;
  std::vector<std::size_t> letterEnds_;  // byte offset just past each letter
  std::size_t visible_ = 0;
  double carry_ = 0;  // part of a letter already elapsed
  Motion motion_ = Motion::None;
};

// The typewriter of the TextAnimator on its object: reveals the text at `lettersPerSecond`
// and removes it at `disappearLettersPerSecond`, steadily in game time (frame time passed
// in by the engine). A rate that is not above zero acts at once.
class Typewriter final : public Component {
 public:
  float lettersPerSecond = 40;
  float disappearLettersPerSecond = 80;

  // Starts typing the label's text; with `restart` from the first letter even if the text
  // is on display already.
  void StartShowingText(bool restart);
  void StartDisappearingText();

  void Update() override;

 private:
  [[nodiscard]] TextAnimator* Label() const { return GetComponent<TextAnimator>(); }
};

}  // namespace platform
