#pragma once

#include <memory>

#include "core/save_store.h"
#include "platform/kits/publisher_sdk.h"
#include "platform/prefs/preference_store.h"
#include "tests/support/harness.h"

// A fresh engine with the SDK stand-in and an in-memory store bound to SaveStore.
struct PublishingHarness : testing_support::EngineHarness {
  std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::OpenInMemory();
  platform::PublisherSdk sdk{engine, store.get(), 2.0};

  PublishingHarness() { SaveStore::SetStore(store.get()); }
  ~PublishingHarness() { SaveStore::SetStore(nullptr); }
};
