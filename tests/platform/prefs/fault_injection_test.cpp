// Every write and every sync of a flush fails in turn. After each failure the flush reports
// it once, the store keeps the new values in memory and pending, and the file reopens to
// exactly the old state or exactly the new one; the next flush then stores the new state.

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/log.h"
#include "platform/prefs/preference_store.h"
#include "tests/platform/prefs/faulty_vfs.h"
#include "tests/platform/prefs/temp_store_dir.h"

namespace {

using platform::PreferenceStore;
using platform::PreferenceValue;
using prefs_test::FaultyFileLayer;
using State = std::map<std::string, PreferenceValue>;

const State kOld = {{"Level_1_House_Ducks", std::string(R"({"Duck_01":true})")},
                    {"Level_1_House_CurrentTime", 12.5f},
                    {"Settings.VSync", 1}};
const State kNew = {{"Level_1_House_Ducks", std::string(R"({"Duck_01":true,"Duck_02":true})")},
                    {"Level_1_House_CurrentTime", 80.25f},
                    {"Level_1_House_BestTime", 70.0f}};  // "Settings.VSync" deleted

State Contents(const PreferenceStore& store) {
  State state;
  for (const auto& entry : store.Entries())
    state.emplace(entry.key, entry.value);
  return state;
}

void Apply(PreferenceStore& store, const State& from, const State& to) {
  for (const auto& [key, value] : from)
    if (!to.contains(key)) store.DeleteKey(key);
  for (const auto& [key, value] : to)
    store.Set(key, value);
}

// A store file holding kOld, reopened through the faulty layer, with kNew set but not flushed.
std::unique_ptr<PreferenceStore> StoreWithPendingNewState(const std::filesystem::path& file) {
  {
    auto store = PreferenceStore::Open(file);
    Apply(*store, {}, kOld);
    EXPECT_TRUE(store->Flush());
  }
  auto store = PreferenceStore::Open(file);
  EXPECT_EQ(Contents(*store), kOld);
  Apply(*store, kOld, kNew);
  return store;
}

int OperationsOfOneFlush(FaultyFileLayer& layer, FaultyFileLayer::Op op) {
  prefs_test::TempStoreDir dir;
  auto store = StoreWithPendingNewState(dir.File());
  layer.Arm(op, 0, SQLITE_OK);
  EXPECT_TRUE(store->Flush());
  return layer.Count();
}

struct FaultCase {
  FaultyFileLayer::Op op;
  int code;
  const char* name;
};

class FaultInjection : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultInjection, EveryFailedOperationLeavesOldOrNewStateAndTheNextFlushStoresNew) {
  FaultyFileLayer layer;
  const FaultCase c = GetParam();
  const int operations = OperationsOfOneFlush(layer, c.op);
  ASSERT_GT(operations, 0);
  for (int n = 1; n <= operations; ++n) {
    SCOPED_TRACE("failing operation " + std::to_string(n) + " of " + std::to_string(operations));
    prefs_test::TempStoreDir dir;
    auto store = StoreWithPendingNewState(dir.File());
    layer.Arm(c.op, n, c.code);
    platform::LogCapture log;
    const bool flushed = store->Flush();
    ASSERT_TRUE(layer.Failed());
    layer.Disarm();

    // The failure is reported, logged once, and keeps everything for the next flush.
    EXPECT_FALSE(flushed);
    int errors = 0;
    for (const auto& entry : log.Entries())
      errors += entry.level == platform::LogLevel::Error;
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(store->HasPendingChanges());
    EXPECT_FALSE(store->LastError().empty());
    EXPECT_EQ(Contents(*store), kNew);

    {  // What a crash right now would leave: another connection reads the file.
      auto reader = PreferenceStore::Open(dir.File());
      const State onDisk = Contents(*reader);
      EXPECT_TRUE(onDisk == kOld || onDisk == kNew) << "a mix of the old and new states";
    }
    EXPECT_TRUE(store->Flush());
    store.reset();
    auto reopened = PreferenceStore::Open(dir.File());
    EXPECT_EQ(Contents(*reopened), kNew);
  }
}

INSTANTIATE_TEST_SUITE_P(
    WritesAndSyncs, FaultInjection,
    testing::Values(FaultCase{FaultyFileLayer::Op::Write, SQLITE_IOERR_WRITE, "WriteError"},
                    FaultCase{FaultyFileLayer::Op::Write, SQLITE_FULL, "DiskFull"},
                    FaultCase{FaultyFileLayer::Op::Sync, SQLITE_IOERR_FSYNC, "SyncError"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST(FaultInjection, DiskThatStaysFullKeepsValuesInMemoryAndSaysWhy) {
  FaultyFileLayer layer;
  prefs_test::TempStoreDir dir;
  auto store = StoreWithPendingNewState(dir.File());
  layer.Arm(FaultyFileLayer::Op::Write, 1, SQLITE_FULL, /*sticky=*/true);
  platform::LogCapture log;
  EXPECT_FALSE(store->Flush());
  EXPECT_FALSE(store->Flush());
  EXPECT_NE(store->LastError().find("full"), std::string::npos) << store->LastError();
  EXPECT_EQ(Contents(*store), kNew);
  // A save every few seconds on a full disk says so once, not at every save.
  const auto errors = [&] {
    int n = 0;
    for (const auto& entry : log.Entries())
      n += entry.level == platform::LogLevel::Error;
    return n;
  };
  EXPECT_EQ(errors(), 1);
  layer.Disarm();
  EXPECT_TRUE(store->Flush());
  EXPECT_TRUE(log.Contains(platform::LogLevel::Info,
                           "Preference store " + dir.File().string() + ": saved again"));
  EXPECT_EQ(Contents(*PreferenceStore::Open(dir.File())), kNew);
  // A new streak of failures is news again.
  store->SetInt("later", 1);
  layer.Arm(FaultyFileLayer::Op::Write, 1, SQLITE_FULL, /*sticky=*/true);
  EXPECT_FALSE(store->Flush());
  EXPECT_EQ(errors(), 2);
  layer.Disarm();
  EXPECT_TRUE(store->Flush());
  store.reset();
  EXPECT_EQ(PreferenceStore::Open(dir.File())->GetInt("later", 0), 1);
}

}  // namespace
