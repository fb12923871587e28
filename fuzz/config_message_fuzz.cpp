// `AutoTester` configuration messages ("<platform>#<True|False>"), delivered to the menu's
// AutoTester as the `message` step delivers them, with the SDK and the store-page buttons in
// place. The input is tried twice:
//  - as the message itself: it either changes nothing or sets a platform the SDK then holds;
//  - as pieces (one a line) joined by the format's writer, AutoTester::MakeMsg: pieces that
//    spell a platform's name and "true"/"false" in any letter case set exactly those, whatever
//    further pieces hold ('#' included); a single piece never changes anything.
// The menu is built once per process; each input starts from the same platform.

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/game_session.h"
#include "game/runner.h"
#include "platform/kits/publisher_sdk.h"
#include "platform/prefs/preference_store.h"
#include "platform/scene/scene_loader.h"
#include "publishing/store_pages.h"

namespace {

using platform::PublishPlatform;

struct Menu {
  duckhouse::PlayOptions options;
  platform::SceneLoader loader{DH_DATA_DIR};
  std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::OpenInMemory();
  std::unique_ptr<duckhouse::GameSession> game;

  Menu() {
    game = std::make_unique<duckhouse::GameSession>(options, *store, loader);
    if (!game->LoadScene("Menu")) __builtin_trap();  // the shipped menu always loads
    game->RunFrames(1);
  }
};

struct State {
  PublishPlatform platform;
  bool honor;
  bool operator==(const State&) const = default;
};

constexpr State kStart{PublishPlatform::W4399, true};

AutoTester& Tester() {
  AutoTester* tester = AutoTester::Instance.Get();
  if (!tester) __builtin_trap();  // the menu holds one
  return *tester;
}

State Now(AutoTester& tester) {
  return {tester.platform, tester.isRongYao};
}

void Reset(AutoTester& tester) {
  if (Now(tester) != kStart) tester.SetData(kStart.platform, kStart.honor);
}

// The SDK is told every platform the tester takes.
void CheckSdk(platform::Engine& engine, AutoTester& tester) {
  const auto* sdk = engine.Service<platform::PublisherSdk>();
  if (!sdk || sdk->CurrentPlatform() != tester.platform) __builtin_trap();
}

// The expected reading of a flag, written here on its own rather than shared with the store
// page's reader, so that a fault in that reader shows as a difference.
std::optional<bool> BoolText(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Menu menu;
  platform::Engine& engine = menu.game->GetEngine();
  AutoTester& tester = Tester();
  const std::string text(fuzz::Text(data, size));

  Reset(tester);
  tester.Receiver(text);
  CheckSdk(engine, tester);

  std::vector<std::string> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    pieces.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  Reset(tester);
  tester.Receiver(AutoTester::MakeMsg(pieces));
  CheckSdk(engine, tester);
  if (pieces.size() < 2) {
    if (Now(tester) != kStart) __builtin_trap();
    return 0;
  }
  const auto named = platform::ParsePublishPlatform(pieces[0]);
  const auto honor = BoolText(pieces[1]);
  if (named && platform::PublishPlatformName(*named) == pieces[0] && honor &&
      Now(tester) != State{*named, *honor})
    __builtin_trap();
  return 0;
}
