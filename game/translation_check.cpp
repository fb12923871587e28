/*
 * Compares the texts of the game with its translation table in both directions: a text with
 * letters needs a key in the table, and a key needs a text that uses it. CheckTranslation takes a
 * configuration from TranslatorManager, reads the table, then walks the scenes and the static
 * texts. Each text looked up is noted in a set, which is why the search for unused keys has to
 * come last. Problems are collected as messages and the walk goes on, but a failed setup or a
 * missing table ends the check early.
 */
#include "game/translation_check.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "platform/engine/resources.h"
#include "platform/reflect/type_info.h"
#include "platform/scene/scene_loader.h"
#include "translation/translator.h"
#include "translation/translator_config.h"
#include "translation/translator_entry.h"
#include "translation/translator_manager.h"
#include "translation/translator_utils.h"
#include "translation/white_space.h"

namespace {

using platform::Value;

constexpr std::string_view kTableFile = "resources/translation.txt";

bool HasLetters(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Bytes from 0x80 up belong to non-ASCII UTF-8 characters and count as letters. The cast
    // matters because char may be signed, which would make those bytes negative. "12:30" has no
    // letters, "é" does.
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
  });
}

// The texts a token path reaches in data values: names step into a component's fields or a
// record's members, "[Iter]" into the elements of a list.
void CollectTexts(const Value& value, const std::vector<std::string_view>& segments, std::size_t i,
                  std::vector<std::string>& out) {
  // The path is used up here, and a value that is not text adds nothing. For the segments items,
  // [Iter], label the call starts at 1 with the value of items, goes through its elements at 2,
  // and finds each label's text at 3.
  if (i == segments.size()) {
    if (const std::string* text = value.AsText()) out.push_back(*text);
    return;
  }
  if (segments[i] == TranslatorConfig::kIterToken) {
    if (const Value::List* list = value.AsList()) {
      for (const Value& element : *list)
        CollectTexts(element, segments, i + 1, out);
    }
    return;
  }
  if (const Value::Record* record = value.AsRecord()) {
    for (const auto& [name, member] : *record) {
      if (name == segments[i]) CollectTexts(member, segments, i + 1, out);
    }
  }
}

struct SceneText {
  std::string where;  // "scenes/Menu.json: object score: field Text.text"
  std::string text;
};

void SceneTexts(const platform::SceneData& scene, const TranslatorConfig& config,
                std::vector<SceneText>& out, std::vector<std::string>& errors) {
  // Translators are recognised by the address of their type record, so a derived type does not
  // count. The components to translate are matched with DerivesFrom instead, which lets derived
  // types in.
  const platform::TypeInfo& translator = platform::TypeOf<Translator>();
  for (const platform::SceneDataObject& object : scene.objects) {
    const auto translators =
        std::count_if(object.components.begin(), object.components.end(),
                      [&](const platform::SceneDataComponent& c) { return c.type == &translator; });
    if (translators == 0) continue;
    // The surplus is reported, and the object's texts are still collected below.
    if (translators > 1) {
      errors.push_back(
          fmt::format("{}: object {}: {} Translators; one translates the object, the "
                      "others remove themselves",
                      object.file, object.id, translators));
    }
    for (const auto& [type, path] : config.Type2TokenPath()) {
      // The first matching component in the object's order is the one examined; further ones of
      // the same type are passed over.
      const auto component = std::find_if(object.components.begin(), object.components.end(),
                                          [&](const platform::SceneDataComponent& c) {
                                            return c.type && c.type->DerivesFrom(*type);
                                          });
      if (component == object.components.end()) continue;
      const std::vector<std::string_view> segments = translation::SplitPath(path);
      const Value* first = component->Field(segments.front());
      if (!first) continue;
      std::vector<std::string> texts;
      // Field has already consumed the first segment, so the walk starts at index 1. For a path of
      // a single segment that is the end at once, and the field's own value is the text.
      CollectTexts(*first, segments, 1, texts);
      for (std::string& text : texts) {
        out.push_back({fmt::format("{}: object {}: field {}.{}", object.file, object.id,
                                   component->type->Name(), path),
                       std::move(text)});
      }
    }
  }
}

// The table's keys with the line each first stands on; problems of its lines.
std::map<std::string, std::size_t> ReadTable(std::string_view text,
                                             std::vector<std::string>& errors) {
  std::map<std::string, std::size_t> keys;
  if (text.starts_with("\xEF\xBB\xBF")) {
    errors.push_back(fmt::format("{} line 1: starts with a byte order mark", kTableFile));
    // Drops the three bytes of the mark so that they do not become part of the first key.
    text.remove_prefix(3);
  }
  TranslatorEntry entry;
  for (const translation::TableLine& line : translation::TableLines(text)) {
    if (translation::IsBlank(line.text)) continue;
    // The one entry is reused from line to line. A line with a problem is not skipped: its key and
    // translation still go through the tests below and can add further messages.
    const std::string problem = translation::ReadTableLine(line.text, entry);
    if (!problem.empty())
      errors.push_back(fmt::format("{} line {}: {}", kTableFile, line.number, problem));
    if (translation::Trim(entry.key) != entry.key) {
      errors.push_back(fmt::format(
          "{} line {}: the key \"{}\" has white space around it: lookups trim the text, so it is "
          "never found",
          kTableFile, line.number, entry.key));
    }
    if (!entry.HasTranslation()) continue;  // not used by the game: said by LineProblem
    const auto [it, added] = keys.try_emplace(entry.key, line.number);
    if (!added) {
      errors.push_back(
          fmt::format("{} line {}: the key \"{}\" is already on line {}; the first "
                      "one is used",
                      kTableFile, line.number, entry.key, it->second));
    }
  }
  return keys;
}

}  // namespace

std::vector<std::string> CheckTranslation(const std::filesystem::path& dataDir,
                                          platform::SceneLoader& loader) {
  std::vector<std::string> errors;
  std::error_code ec;
  // Without a resources folder there is nothing to compare, and the empty result means no
  // problems.
  if (!std::filesystem::is_directory(dataDir / "resources", ec)) return errors;
  const platform::Resources resources(dataDir);

  // The manager's state is static, so it is cleared before the setup and again after it, leaving
  // nothing of this check behind. The configuration and the error text are copied out between the
  // two resets, because they are needed later.
  TranslatorManager::Reset();
  const bool configured = TranslatorManager::SetupFrom(resources);
  std::optional<TranslatorConfig> config;
  if (configured) config.emplace(*TranslatorManager::Config());
  const std::string setupError = TranslatorManager::SetupError();
  TranslatorManager::Reset();
  if (!configured) {
    errors.push_back(fmt::format("resources/{}: {}", TranslatorManager::ConfigPath, setupError));
    return errors;
  }

  const std::optional<std::string> table = resources.LoadText(TranslatorManager::FilePath);
  if (!table) {
    errors.push_back(fmt::format("{}: missing: the game would play untranslated", kTableFile));
    return errors;
  }
  const std::map<std::string, std::size_t> keys = ReadTable(*table, errors);
  std::unordered_set<std::string> used;
  // Notes the trimmed text as used whatever the answer, so a table key without letters, such as
  // "100", is not called unused when a text has it. "  Play " is looked up as "Play".
  auto covered = [&](const std::string& text) {
    const std::string key(translation::Trim(text));
    used.insert(key);
    return !HasLetters(key) || keys.contains(key);
  };

  for (const std::string& name : loader.SceneNames()) {
    std::vector<std::string> ignored;  // the scene checks report these
    const auto scene = loader.SceneContent(name, ignored);
    if (!scene) continue;
    std::vector<SceneText> texts;
    SceneTexts(*scene, *config, texts, errors);
    for (const SceneText& t : texts) {
      if (!covered(t.text)) {
        errors.push_back(
            fmt::format("{}: the text \"{}\" has no entry in {}", t.where, t.text, kTableFile));
      }
    }
  }
  for (const GSContainer& place : TranslatorUtils::PackAttribute()) {
    std::string text;
    // TryGet fills text before covered reads it, and the order of the test keeps places without a
    // text out of the used set.
    if (!place.TryGet(text) || covered(text)) continue;
    const platform::MemberInfo* member = place.Info();
    errors.push_back(fmt::format(
        "static text {}\"{}\" has no entry in {}",
        member ? member->DeclaringType().Name() + "." + member->Name() + " " : std::string(), text,
        kTableFile));
  }
  // The map is sorted, so these messages come in order of key and not of line.
  for (const auto& [key, line] : keys) {
    if (!used.contains(key)) {
      errors.push_back(fmt::format("{} line {}: no scene text or static text uses the key \"{}\"",
                                   kTableFile, line, key));
    }
  }
  return errors;
}
