#pragma once

// Components and records of the translation tests, shaped like the game's text holders.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/reflect/type_traits.h"

// A text label with its text behind accessors, as UI labels have.
class TtLabel : public platform::Component {
 public:
  [[nodiscard]] const std::string& Text() const { return text_; }
  void SetText(std::string text) {
    text_ = std::move(text);
    ++writes;
  }
  int writes = 0;

 private:
  std::string text_;
};

// A label kind derived from another: found through the base's configuration pair.
class TtFancyLabel : public TtLabel {};

// Sets its label's text when created, as a displayer does.
class TtLabelFiller : public platform::Component {
 public:
  std::string text;
  void Awake() override {
    if (auto* label = GetComponent<TtLabel>()) label->SetText(text);
  }
};

struct TtLine {
  std::string speaker;
  std::string line;
};

// A caller of dialogue lines.
class TtBarks : public platform::Component {
 public:
  std::vector<std::string> dogoDialogues;
  platform::Array<std::string> hellDialogue;
  std::vector<TtLine> records;
  std::map<std::string, std::string> byName;
  std::optional<std::string> maybe;
  int count = 0;
  const std::string kind = "dog";
  [[nodiscard]] int Reads() const { return reads_; }
  [[nodiscard]] const std::string& Counted() const {
    ++reads_;
    return title;
  }
  void SetCounted(std::string t) { title = std::move(t); }
  std::string title = "Barks";
  void Bark() {}

 private:
  mutable int reads_ = 0;
};

// Marked static texts.
struct TtStatics {
  static std::string TEXT;
  static std::vector<std::string> LINES;
};
