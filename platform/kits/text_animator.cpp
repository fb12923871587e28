/*
 * Types a line out and takes it away again letter by letter. Split records in letterEnds_ the byte
 * offset after each letter, visible_ counts how many of them show, and Publish copies that prefix
 * of the text into the widget. Typewriter starts a motion on the label and then feeds it elapsed
 * letters through Advance on each Update. The offsets are valid only for the current text_, so the
 * two must change together.
 */
#include "platform/kits/text_animator.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/reflect/registration.h"
#include "platform/ui/text.h"

DH_ENUM(platform::TextState, Hidden, Revealing, Shown, Disappearing)
DH_COMPONENT(platform::TextAnimator, platform::Component, (text, Text, SetText), (state, State),
             VisibleText, SetText)
DH_COMPONENT(platform::Typewriter, platform::Component, lettersPerSecond, disappearLettersPerSecond,
             StartShowingText, StartDisappearingText)

namespace platform {
namespace {

// Length of the UTF-8 character starting with `lead`; a stray continuation byte counts alone.
std::size_t CharLength(unsigned char lead) {
  // The ranges follow UTF-8 lead bytes: 0xE2, which starts the euro sign, gives 3. Values from
  // 0xF8 up start no character and fall through to a length of 1.
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The end of a markup tag starting at `at` ("<b>", "</i>", "<color=#FF0000>"), or `at` when
// none starts there: "a < b" keeps its "<" as a letter.
std::size_t TagEnd(const std::string& s, std::size_t at) {
  if (s[at] != '<') return at;
  std::size_t i = at + 1;
  if (i < s.size() && s[i] == '/') ++i;
  if (i >= s.size() || !IsAsciiLetter(s[i])) return at;
  for (; i < s.size(); ++i) {
    if (s[i] == '>') return i + 1;
    // Another "<" or a line end before any ">" makes the first "<" plain text. In "<b <i>" only
    // "<i>" is a tag.
    if (s[i] == '<' || s[i] == '\n') return at;
  }
  return at;
}

}  // namespace

bool TextAnimator::ShowsMarkup() const {
  // The type is qualified because the member function Text() hides its name here.
  if (const auto* plain = GetComponent<platform::Text>()) return plain->supportRichText;
  return true;  // the rich-text kinds, or no widget
}

void TextAnimator::Publish() const {
  // Written in place, so that typing a line out reuses the widget's buffer letter by letter.
  if (auto* widget = GetComponent<TextWidget>()) widget->text.assign(text_, 0, VisibleLength());
}

void TextAnimator::Awake() {
  // A text set before waking is kept; the widget's is taken only when there is none.
  if (const auto* widget = GetComponent<TextWidget>(); widget && text_.empty())
    SetText(widget->text);
}

void TextAnimator::Split() {
  letterEnds_.clear();
  // Read once per split: switching the widget's supportRichText later changes nothing until the
  // next SetText.
  const bool markup = ShowsMarkup();
  std::size_t i = 0;
  while (i < text_.size()) {
    if (markup) {
      if (const std::size_t end = TagEnd(text_, i); end != i) {
        // A tag gets no entry of its own, so its bytes belong to the letter after it: "<b>Hi</b>"
        // gives the ends 4 and 5 in a text of 9 bytes.
        i = end;
        continue;
      }
    }
    i += CharLength(static_cast<unsigned char>(text_[i]));
    if (i > text_.size()) i = text_.size();  // a character cut short at the end
    letterEnds_.push_back(i);
  }
}

void TextAnimator::SetText(std::string text) {
  text_ = std::move(text);
  Split();
  visible_ = letterEnds_.size();
  carry_ = 0;
  motion_ = Motion::None;
  Publish();
}

std::size_t TextAnimator::VisibleLength() const {
  // With every letter visible the whole text counts, which brings in tags after the last letter:
  // "<b>Hi</b>" shows 4 bytes at one letter and all 9 at two.
  if (visible_ == letterEnds_.size()) return text_.size();
  if (visible_ == 0) return 0;
  return letterEnds_[visible_ - 1];
}

std::string TextAnimator::VisibleText() const {
  return text_.substr(0, VisibleLength());
}

TextState TextAnimator::State() const {
  switch (motion_) {
    case Motion::Reveal:
      return TextState::Revealing;
    case Motion::Disappear:
      return TextState::Disappearing;
    case Motion::None:
      break;
  }
  return visible_ > 0 ? TextState::Shown : TextState::Hidden;
}

void TextAnimator::BeginReveal(bool restart) {
  if (restart) visible_ = 0;
  carry_ = 0;
  // Without restart, a line already fully shown has nothing left to type and stays Shown.
  motion_ = visible_ < letterEnds_.size() ? Motion::Reveal : Motion::None;
  Publish();
}

void TextAnimator::BeginDisappear() {
  carry_ = 0;
  if (visible_ == 0) {
    Finish();
    return;
  }
  motion_ = Motion::Disappear;
}

void TextAnimator::Advance(double letters) {
  if (motion_ == Motion::None) return;
  if (!(letters >= 0)) return;  // NaN or backwards: no progress
  carry_ += letters;
  // Only whole letters move; the rest waits in carry_. At 40 letters per second and 60 frames per
  // second each frame adds about 0.67, so the first shows nothing and the second reaches 1.33,
  // shows one letter and keeps 0.33.
  const double whole = std::floor(carry_);
  carry_ -= whole;
  if (whole == 0) return;
  // Compared as doubles first: a huge step cannot overflow the count.
  if (motion_ == Motion::Reveal) {
    const std::size_t left = letterEnds_.size() - visible_;
    if (whole >= static_cast<double>(left)) {
      visible_ = letterEnds_.size();
      carry_ = 0;
      motion_ = Motion::None;
    } else {
      visible_ += static_cast<std::size_t>(whole);
    }
    Publish();
    return;
  }
  if (whole >= static_cast<double>(visible_)) {
    Finish();
  } else {
    visible_ -= static_cast<std::size_t>(whole);
    Publish();
  }
}

void TextAnimator::Finish() {
  // The text goes too, not just its display, so showing the line again takes a new SetText.
  text_.clear();
  letterEnds_.clear();
  visible_ = 0;
  carry_ = 0;
  motion_ = Motion::None;
  Publish();
}

void Typewriter::StartShowingText(bool restart) {
  TextAnimator* label = Label();
  if (!label) return;
  label->BeginReveal(restart);
  // The full letter count is never less than what remains, so this one step completes the reveal.
  // The negated test also catches a NaN rate.
  if (!(lettersPerSecond > 0)) label->Advance(static_cast<double>(label->LetterCount()));
}

void Typewriter::StartDisappearingText() {
  TextAnimator* label = Label();
  if (!label) return;
  label->BeginDisappear();
  if (!(disappearLettersPerSecond > 0)) label->Advance(static_cast<double>(label->LetterCount()));
}

void Typewriter::Update() {
  TextAnimator* label = Label();
  if (!label) return;
  const double dt = GetEngine().GetTime().deltaTime;
  switch (label->State()) {
    // The at-once rule applies only when a motion starts; a rate set to zero midway makes it stand
    // still.
    case TextState::Revealing:
      label->Advance(dt * lettersPerSecond);
      break;
    case TextState::Disappearing:
      label->Advance(dt * disappearLettersPerSecond);
      break;
    default:
      break;
  }
}

}  // namespace platform
