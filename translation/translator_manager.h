#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "translation/text_map.h"
#include "translation/translator_config.h"

namespace platform {
class Resources;
}  // namespace platform

// The translation engine's process-wide state: the validated configuration of which
// component types and members hold translatable texts, and the lookup map loaded from the
// packaged table "translation" (translation/translator_entry.h gives its format).
//
// Start-up (a start-up hook, before the first scene loads) calls Init with the engine's
// Resources service, when its data folder has a resources folder: set-up, then the table is
// loaded and the marked static texts are rewritten in place. Scene texts are
// rewritten later by the Translator component. Main thread only.
//
// Set-up reads the configuration resource "translator_config.json": a JSON object whose
// "Type2TokenPath" lists {"type": "<registered type>", "path": "<token path>"} in the order
// of rewriting. A configuration that cannot be read or fails validation is logged as an
// error with its message and disables translation for the rest of the run.
class TranslatorManager {
 public:
  static constexpr std::string_view IterToken = TranslatorConfig::kIterToken;
  static constexpr std::string_view FilePath = "translation";
  static constexpr std::string_view ConfigPath = "translator_config.json";

  // Source text (trimmed) → translated text, over characters the manager keeps.
  using Dictionary = translation::TextMap;

  // Builds the configuration from `table` (validating it and every marked static member).
  // False, with the validation message logged as an error, when it fails: translation is
  // then disabled until Reset.
  static bool Setup(std::vector<TranslatorConfig::Pair> table);
  // Set-up from the configuration resource.
  static bool SetupFrom(const platform::Resources& resources);
  // The configuration; null before set-up and after a failed one.
  [[nodiscard]] static const TranslatorConfig* Config();
  // The message of a failed set-up; empty otherwise.
  [[nodiscard]] static const std::string& SetupError();

  // Set-up when not yet done, then (unless the table is switched off) the table is loaded
  // and the static texts injected. A missing table is an error: nothing is loaded or
  // injected, and the game plays untranslated.
  static void Init(const platform::Resources& resources);
  // Adds the entries of a table's text whose keys the map does not hold yet (the first
  // occurrence wins); an entry without a translation is left out, so its text stays as it is. A
  // byte order mark at the start is removed and reported; lines that read in a way their author
  // cannot have meant are reported with their line numbers as warnings, and still load as written.
  static void Load(std::string_view text);
  // Rewrites every marked static text in place through GetString.
  static void InjectStaticTranslation();

  // The translation of `source`: looked up with its surrounding white space removed; a found
  // text keeps the spaces (U+0020) that stood before and after it. A text without a
  // translation, and one that is empty or only white space, comes back unchanged.
  [[nodiscard]] static std::string GetString(std::string_view source);
  // The translation of a trimmed key, or null.
  [[nodiscard]] static const std::string_view* Find(std::string_view key);
  [[nodiscard]] static const Dictionary& TranDictionary();

  // Whether Init loads the table (false: play untranslated, as `--language en`).
  static void SetUseTable(bool use);
  [[nodiscard]] static bool UsesTable();

  struct Counts {
    std::size_t entries = 0;   // in the map
    std::size_t lookups = 0;   // GetString calls on texts that are not blank
    std::size_t notFound = 0;  // of those, the ones without a translation
  };
  [[nodiscard]] static Counts GetCounts();

  // Puts the injected static texts back and forgets the configuration, the map and the
  // counts: the state before set-up (between runs in one process, and in tests).
  static void Reset();
};
