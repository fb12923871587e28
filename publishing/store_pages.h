#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/kits/publisher_sdk.h"

// The store-page buttons each publishing platform requires: privacy policy, customer
// service, more games, clear data. Each of the four objects holds a button among its
// children, whose click is replaced by the matching page call.
//
//   Hw: privacy, clean (Honor variant: privacy only); Oppo: privacy, service, more;
//   Vivo: privacy, service; Xm: privacy; any other platform: left as they are, with the
//   line "不支持自动设置的平台 :<name>".
class APKManager : public platform::Component {
 public:
  platform::Ref<platform::Object> privacy;
  platform::Ref<platform::Object> service;
  platform::Ref<platform::Object> more;
  platform::Ref<platform::Object> clean;

  void Privacy();
  void Service();
  void More();
  void CleanPackage();
  // Shows privacy for bit 3 of b, service bit 2, more bit 1, clean bit 0.
  void Set(std::int32_t b);
  // Applies the platform table on the first active APKManager of the loaded scenes.
  static void Refresh(platform::Engine& engine);
  // The platform table for AutoTester's platform on this manager. Without an AutoTester
  // the buttons are left as they are, with a warning.
  void Apply();

  void Awake() override;
  void OnEnable() override;
};

// Holds the publishing platform of this build and hands it to the SDK. Configuration
// messages ("Vivo#true") change it at run time; see Receiver. One instance survives scene
// loads; a later one removes itself.
class AutoTester : public platform::Component {
 public:
  static platform::Ref<AutoTester> Instance;

  platform::PublishPlatform platform = platform::PublishPlatform::Hw;
  bool isRongYao = false;  // the Honor variant of Hw

  void SetData(platform::PublishPlatform newPlatform, bool newIsRongYao);
  // Hands the platform to the SDK, re-initialises its advert component, refreshes the
  // store-page buttons; a failure of one step does not stop the next.
  void Refresh();
  // "<platform>#<bool>": the platform by name or number, the bool "True" or "False" in any
  // letter case; "\x" in a piece stands for '#'; further pieces are ignored. A message with
  // fewer than two pieces, an unknown platform or another bool text is logged and changes
  // nothing.
  void Receiver(const std::string& msg);
  // The writer of that format: each piece with '#' written "\x", joined with '#'.
  [[nodiscard]] static std::string MakeMsg(const std::vector<std::string>& objects);

  void Awake() override;
  void Start() override;
};
