/*
 * Wires the store-page buttons to the publisher SDK's pages and shows or hides them according to
 * the publishing platform. The platform choice lives in the AutoTester singleton, and APKManager
 * reads it through AutoTester::Instance each time it is enabled, so an instance must be claimed by
 * then for the buttons to be set. At run time a text message passes through Receiver, SetData and
 * Refresh, which informs the SDK first and then has one active APKManager apply the table again.
 */
#include "publishing/store_pages.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <functional>
#include <optional>

#include <fmt/format.h>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/reflect/registration.h"
#include "platform/ui/button.h"

platform::Ref<AutoTester> AutoTester::Instance;

namespace {

// The first button below `holder` (not the holder itself).
platform::Button* ChildButton(const platform::Object& holder) {
  for (const auto& child : holder.Children()) {
    if (auto* button = child->GetComponentInChildren<platform::Button>(true)) return button;
  }
  return nullptr;
}

// Built into a new string: replacing in place trips GCC 12's -Wrestrict false positive at -O3.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  // An empty `from` would match at every position without moving `start` forward, so the loop
  // would never end.
  if (from.empty()) return;
  std::string out;
  std::size_t start = 0;
  for (std::size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, start)) {
    out.append(s, start, pos - start);
    out.append(to);
    // The search goes on behind the match in the source text, so inserted text is not scanned
    // again: "a##b" with '#' turned into "\x" gives "a\x\xb".
    start = pos + from.size();
  }
  out.append(s, start, std::string::npos);
  s = std::move(out);
}

std::optional<bool> ParseBool(std::string_view text) {
  std::string lower(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "true") return true;
  if (lower == "false") return false;
  return std::nullopt;
}

}  // namespace

void APKManager::Awake() {
  using Page = void (APKManager::*)();
  const std::pair<const platform::Ref<platform::Object>*, Page> pages[] = {
      {&privacy, &APKManager::Privacy},
      {&service, &APKManager::Service},
      {&more, &APKManager::More},
      {&clean, &APKManager::CleanPackage}};
  for (const auto& [holder, page] : pages) {
    platform::Object* object = holder->Get();
    platform::Button* button = object ? ChildButton(*object) : nullptr;
    // An unset object, or one with no button below it, is skipped; the remaining pages are still
    // wired.
    if (!button) continue;
    // The page call replaces whatever the level attached.
    button->onClick.ClearCalls();
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(this, page);
  }
}

void APKManager::OnEnable() {
  Apply();
}

// A click does nothing when the engine offers no PublisherSdk service; the other three page calls
// follow the same pattern.
void APKManager::Privacy() {
  if (auto* sdk = GetEngine().Service<platform::PublisherSdk>()) sdk->OpenPrivacyPolicy({});
}
void APKManager::Service() {
  if (auto* sdk = GetEngine().Service<platform::PublisherSdk>()) sdk->OpenCustomerService({});
}
void APKManager::More() {
  if (auto* sdk = GetEngine().Service<platform::PublisherSdk>()) sdk->OpenMoreGames({});
}
void APKManager::CleanPackage() {
  if (auto* sdk = GetEngine().Service<platform::PublisherSdk>()) sdk->CleanPackage({});
}

// Each object takes its state from its own bit, so one call both shows and hides. For 9, binary
// 1001, privacy and clean appear while service and more disappear. Higher bits are ignored, and an
// unset object is passed over.
void APKManager::Set(std::int32_t b) {
  const std::pair<const platform::Ref<platform::Object>*, int> bits[] = {
      {&privacy, 3}, {&service, 2}, {&more, 1}, {&clean, 0}};
  for (const auto& [holder, bit] : bits) {
    if (platform::Object* object = holder->Get()) object->SetActive(((b >> bit) & 1) != 0);
  }
}

void APKManager::Apply() {
  const AutoTester* tester = AutoTester::Instance.Get();
  if (!tester) {
    platform::Log::Warning("APKManager: no AutoTester gives the publishing platform", &GetObject());
    return;
  }
  using P = platform::PublishPlatform;
  switch (tester->platform) {
    case P::Hw:
      // 8 differs from 9 only in bit 0, which hides the clean button.
      Set(tester->isRongYao ? 8 : 9);
      break;
    case P::Oppo:
      // 14 is binary 1110: everything but clean is shown.
      Set(14);
      break;
    case P::Vivo:
      Set(12);
      break;
    case P::Xm:
      Set(8);
      break;
    default:
      // Set is not called here, so the buttons keep whatever state they already had.
      platform::Log::Info(
          fmt::format("不支持自动设置的平台 :{}", platform::PublishPlatformName(tester->platform)));
      break;
  }
}

void APKManager::Refresh(platform::Engine& engine) {
  // Stops after the first manager that is active and enabled. One that is inactive now picks up
  // the platform through its own OnEnable.
  for (APKManager* manager : engine.FindComponents<APKManager>()) {
    if (manager->IsActiveAndEnabled()) {
      manager->Apply();
      return;
    }
  }
}

void AutoTester::Awake() {
  platform::ClaimSingleton(Instance, *this);
}

// Only names the platform to the SDK; re-initialising it is left to Refresh.
void AutoTester::Start() {
  if (auto* sdk = GetEngine().Service<platform::PublisherSdk>()) sdk->SetCurrentPlatform(platform);
}

void AutoTester::SetData(platform::PublishPlatform newPlatform, bool newIsRongYao) {
  // Both fields must be written before Refresh, since its steps read them, the last one through
  // AutoTester::Instance inside APKManager::Apply.
  platform = newPlatform;
  isRongYao = newIsRongYao;
  Refresh();
}

void AutoTester::Refresh() {
  auto* sdk = GetEngine().Service<platform::PublisherSdk>();
  // The order matters: the SDK is given the new platform before ReInit runs. The lambdas capture
  // locals by reference, which holds because they are called only within this function.
  const std::function<void()> steps[] = {
      [&] {
        if (sdk) sdk->SetCurrentPlatform(platform);
      },
      [&] {
        if (sdk) sdk->ReInit();
      },
      [&] { APKManager::Refresh(GetEngine()); },
  };
  for (const auto& step : steps) {
    // The try block sits inside the loop, so an exception ends just its own step.
    try {
      step();
    } catch (const std::exception& e) {
      platform::Log::Info(fmt::format("AutoTester.Refresh: {}", e.what()));
    } catch (...) {
      platform::Log::Info("AutoTester.Refresh: a step failed");
    }
  }
}

// "Vivo#true" splits into "Vivo" and "true" and ends in SetData(Vivo, true). An empty message
// still yields one empty piece, so it is rejected by the count check.
void AutoTester::Receiver(const std::string& msg) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t hash = msg.find('#', start);
    std::string piece =
        msg.substr(start, hash == std::string::npos ? std::string::npos : hash - start);
    // Unescaping comes after the split; done earlier, an escaped '#' would be taken for a
    // separator. "a\xb#True" becomes the pieces "a#b" and "True".
    ReplaceAll(piece, "\\x", "#");
    pieces.push_back(std::move(piece));
    if (hash == std::string::npos) break;
    start = hash + 1;
  }
  if (pieces.size() < 2) {
    platform::Log::Warning(fmt::format(
        "AutoTester.Receiver: \"{}\" is not \"<platform>#<True|False>\"; nothing changed", msg));
    return;
  }
  const auto newPlatform = platform::ParsePublishPlatform(pieces[0]);
  if (!newPlatform) {
    platform::Log::Warning(fmt::format(
        "AutoTester.Receiver: \"{}\" is not a publishing platform; nothing changed", pieces[0]));
    return;
  }
  // Both pieces are parsed before SetData is called, so a bad second piece cannot leave a
  // half-applied change.
  const auto newIsRongYao = ParseBool(pieces[1]);
  if (!newIsRongYao) {
    platform::Log::Warning(fmt::format(
        "AutoTester.Receiver: \"{}\" is neither True nor False; nothing changed", pieces[1]));
    return;
  }
  SetData(*newPlatform, *newIsRongYao);
}

std::string AutoTester::MakeMsg(const std::vector<std::string>& objects) {
  std::string out;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    std::string piece = objects[i];
    // Escaping is done per piece, before the separators are added, so they stay the only plain '#'
    // in the result: {"a#b", "True"} becomes "a\xb#True". An empty list gives an empty string.
    ReplaceAll(piece, "#", "\\x");
    if (i > 0) out += '#';
    out += piece;
  }
  return out;
}

DH_COMPONENT(APKManager, platform::Component, privacy, service, more, clean, Privacy, Service, More,
             CleanPackage, Set, Apply)
DH_COMPONENT(AutoTester, platform::Component, Instance, platform, isRongYao, SetData, Refresh,
             Receiver)
