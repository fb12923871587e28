#include "translation/translator_manager.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "translation/gs_container.h"
#include "translation/translator_entry.h"
#include "translation/translator_utils.h"
#include "translation/white_space.h"

namespace {

// Unreadable table lines reported one by one; the rest are summed up in one line.
constexpr std::size_t kReportedLines = 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Injected {
  GSContainer place;
  std::string original;
};

struct State {
  std::unique_ptr<TranslatorConfig> config;
  std::string setupError;
  TranslatorManager::Dictionary map;
  std::vector<std::unique_ptr<char[]>> arenas;  // the characters of the map's texts
  std::vector<Injected> injected;
  TranslatorManager::Counts counts;
  bool useTable = true;
};

State& S() {
  static State state;
  return state;
}

// The pairs of the configuration resource's text; false with `error` when it is not the
// expected shape. An unknown type name gives a null type, which validation refuses.
bool ReadConfig(std::string_view text, std::vector<TranslatorConfig::Pair>& pairs,
                std::string& error) {
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = "it is not JSON";
    return false;
  }
  const auto list = doc.is_object() ? doc.find("Type2TokenPath") : doc.end();
  if (!doc.is_object() || list == doc.end() || !list->is_array()) {
    error = "expected an object with a \"Type2TokenPath\" list";
    return false;
  }
  for (std::size_t i = 0; i < list->size(); ++i) {
    const nlohmann::json& pair = (*list)[i];
    const auto type = pair.is_object() ? pair.find("type") : pair.end();
    const auto path = pair.is_object() ? pair.find("path") : pair.end();
    if (!pair.is_object() || pair.size() != 2 || type == pair.end() || !type->is_string() ||
        path == pair.end() || !path->is_string()) {
      error = fmt::format("Type2TokenPath[{}]: expected {{\"type\": text, \"path\": text}}", i);
      return false;
    }
    pairs.emplace_back(platform::TypeRegistry::Find(type->get<std::string>()),
                       path->get<std::string>());
  }
  return true;
}

void FailSetup(std::string message) {
  platform::Log::Error(message);
  S().config.reset();
  S().setupError = std::move(message);
}

[[maybe_unused]] const bool initHook = [] {
  // A data folder without packaged resources (a stripped-down one, as tests use) plays
  // untranslated without a word; one that has them but lacks the table says so.
  platform::StartupHooks::Add("TranslatorManager.Init", [](platform::Engine& engine) {
    const auto* resources = engine.Service<platform::Resources>();
    std::error_code ec;
    if (resources && std::filesystem::is_directory(resources->DataDir() / "resources", ec)) {
      TranslatorManager::Init(*resources);
    }
  });
  return true;
}();

}  // namespace

bool TranslatorManager::Setup(std::vector<TranslatorConfig::Pair> table) {
  try {
    S().config = std::make_unique<TranslatorConfig>(std::move(table));
    S().setupError.clear();
    return true;
  } catch (const TranslatorConfigError& e) {
    FailSetup(e.what());
    return false;
  }
}

bool TranslatorManager::SetupFrom(const platform::Resources& resources) {
  const std::optional<std::string> text = resources.LoadText(ConfigPath);
  if (!text) {
    FailSetup(
        fmt::format("The translation configuration \"{}\" is missing from the data's resources "
                    "folder: the game plays untranslated",
                    ConfigPath));
    return false;
  }
  std::vector<TranslatorConfig::Pair> pairs;
  std::string why;
  if (!ReadConfig(*text, pairs, why)) {
    FailSetup(
        fmt::format("The translation configuration \"{}\" cannot be read: {}", ConfigPath, why));
    return false;
  }
  return Setup(std::move(pairs));
}

const TranslatorConfig* TranslatorManager::Config() {
  return S().config.get();
}

const std::string& TranslatorManager::SetupError() {
  return S().setupError;
}

void TranslatorManager::Init(const platform::Resources& resources) {
  if (!S().config && S().setupError.empty() && !SetupFrom(resources)) return;
  if (!S().config || !S().useTable) return;
  const std::optional<std::string> text = resources.LoadText(FilePath);
  if (!text) {
    platform::Log::Error(
        fmt::format("The translation table \"{}\" is missing from the data's resources "
                    "folder: the game plays untranslated",
                    FilePath));
    return;
  }
  Load(*text);
  InjectStaticTranslation();
}

void TranslatorManager::Load(std::string_view text) {
  State& s = S();
  if (text.starts_with(kByteOrderMark)) {
    text.remove_prefix(kByteOrderMark.size());
    platform::Log::Warning(
        fmt::format("{} line 1: the byte order mark at the start was removed", FilePath));
  }
  if (text.empty()) return;
  s.map.Reserve(s.map.size() +
                static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  // Read texts are never longer than their escaped form: one arena the size of the text holds
  // every key and value.
  s.arenas.push_back(std::make_unique<char[]>(text.size()));
  char* const arena = s.arenas.back().get();
  std::size_t used = 0;
  std::size_t unreadable = 0;
  std::size_t firstUnreported = 0;
  for (const translation::TableLine& line : translation::TableLines(text)) {
    // Lookups never ask for blank text: a blank line (the CR of an empty CR LF line) says
    // nothing.
    if (translation::IsBlank(line.text)) continue;
    const translation::LinePieces pieces = translation::SplitTableLine(line.text);
    if (const std::string problem = translation::LineProblem(pieces); !problem.empty()) {
      if (++unreadable <= kReportedLines) {
        platform::Log::Warning(fmt::format("{} line {}: {}", FilePath, line.number, problem));
      } else if (firstUnreported == 0) {
        firstUnreported = line.number;
      }
    }
    // A key without a translation would blank its text: it is left out, so the text stays
    // as it is and a later line may still give the key its translation.
    if (translation::IsBlank(pieces.value)) continue;
    const std::size_t keyLength = translation::Unescape(pieces.key, arena + used);
    const std::size_t valueLength = translation::Unescape(pieces.value, arena + used + keyLength);
    // The first occurrence wins: a key already there leaves its characters unused.
    if (s.map.TryAdd(std::string_view(arena + used, keyLength),
                     std::string_view(arena + used + keyLength, valueLength))) {
      used += keyLength + valueLength;
    }
  }
  if (unreadable > kReportedLines) {
    platform::Log::Warning(fmt::format("{}: {} more lines read as written, the first on line {}",
                                       FilePath, unreadable - kReportedLines, firstUnreported));
  }
  s.counts.entries = s.map.size();
}

void TranslatorManager::InjectStaticTranslation() {
  for (GSContainer& place : TranslatorUtils::PackAttribute()) {
    std::string text;
    if (!place.TryGet(text)) continue;
    std::string translated = GetString(text);
    if (translated == text) continue;
    place.SetValue(translated);
    S().injected.push_back({std::move(place), std::move(text)});
  }
}

std::string TranslatorManager::GetString(std::string_view source) {
  if (translation::IsBlank(source)) return std::string(source);
  State& s = S();
  ++s.counts.lookups;
  const std::string_view* found = Find(translation::Trim(source));
  if (!found) {
    ++s.counts.notFound;
    return std::string(source);
  }
  const std::size_t lead = source.find_first_not_of(' ');
  const std::size_t trail = source.size() - 1 - source.find_last_not_of(' ');
  std::string out;
  out.reserve(lead + found->size() + trail);
  out.append(lead, ' ');
  out += *found;
  out.append(trail, ' ');
  return out;
}

const std::string_view* TranslatorManager::Find(std::string_view key) {
  return S().map.Find(key);
}

const TranslatorManager::Dictionary& TranslatorManager::TranDictionary() {
  return S().map;
}

void TranslatorManager::SetUseTable(bool use) {
  S().useTable = use;
}

bool TranslatorManager::UsesTable() {
  return S().useTable;
}

TranslatorManager::Counts TranslatorManager::GetCounts() {
  return S().counts;
}

void TranslatorManager::Reset() {
  State& s = S();
  for (auto it = s.injected.rbegin(); it != s.injected.rend(); ++it)
    it->place.SetValue(it->original);
  s = State{};
}
