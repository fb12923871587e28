/*
 * Checks how SaveStore turns typed values into preference store entries and back. Bools are kept
 * as ints and floats as floats, while the other types tested travel as JSON text, and failures are
 * logged and answered with a fallback instead of being raised. Each table case runs as its own
 * test on a fresh SaveWorld, which binds a store file to SaveStore and captures the log. Cases
 * write through SaveStore or put raw values straight into the store, then compare memory, file and
 * log.
 */
#include "core/save_store.h"

#include <sqlite3.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "core/save_keys.h"
#include "platform/engine/log.h"
#include "platform/prefs/preference_store.h"
#include "tests/platform/prefs/temp_store_dir.h"

namespace {

using platform::PreferenceKind;
using platform::PreferenceStore;
using BoolMap = std::map<std::string, bool>;

// A store file bound to SaveStore, the log, and a way to see what reached the file.
struct SaveWorld {
  SaveWorld() : store(PreferenceStore::Open(dir.File())) { SaveStore::SetStore(store.get()); }
  ~SaveWorld() { SaveStore::SetStore(nullptr); }
  SaveWorld(const SaveWorld&) = delete;
  SaveWorld& operator=(const SaveWorld&) = delete;

  // What another process opening the file now would find: flushed changes only.
  [[nodiscard]] std::unique_ptr<PreferenceStore> OnDisk() const {
    return PreferenceStore::Open(dir.File());
  }
  [[nodiscard]] PreferenceKind KindOf(std::string_view key) const {
    // A missing key is recorded as a failed expectation, and Int is returned just so that the case
    // can go on without dereferencing null.
    const auto* value = store->Find(key);
    EXPECT_NE(value, nullptr) << key;
    return value ? platform::KindOf(*value) : PreferenceKind::Int;
  }
  // The one load-failure line for `key`, at information level, with a description.
  void ExpectOneLoadFailure(std::string_view key) const {
    // For the key ducks the prefix is "Load key:ducks failure\n msg:". Lines that do not start
    // with it are ignored, a repeated one makes the count 2, and a line that ends at the prefix
    // fails for want of a description.
    const std::string prefix = "Load key:" + std::string(key) + " failure\n msg:";
    int found = 0;
    for (const auto& entry : log.Entries()) {
      if (entry.text.starts_with(prefix)) {
        ++found;
        EXPECT_EQ(entry.level, platform::LogLevel::Info);
        EXPECT_GT(entry.text.size(), prefix.size()) << "no failure description";
      }
    }
    EXPECT_EQ(found, 1) << ::testing::PrintToString(log.Lines());
  }

  // Initialised in declaration order and destroyed in reverse: the directory exists before the
  // store file is opened and outlasts the open store. The log comes last, so it captures nothing
  // that opening the store might log.
  prefs_test::TempStoreDir dir;
  std::unique_ptr<PreferenceStore> store;
  platform::LogCapture log;
};

struct SaveCase {
  const char* name;
  std::function<void(SaveWorld&)> run;
  // GoogleTest calls this to print the case name where it would otherwise dump the struct's bytes.
  friend void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }
};

class SaveStoreTest : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveStoreTest, Case) {
  SaveWorld world;
  GetParam().run(world);
}

const SaveCase kCases[] = {
    {"TrueIsStoredAsInt1AndLoadsTrue",
     [](SaveWorld& w) {
       SaveStore::Save("flag", true);
       EXPECT_EQ(w.KindOf("flag"), PreferenceKind::Int);
       EXPECT_EQ(w.store->GetInt("flag"), 1);
       EXPECT_TRUE(SaveStore::Load<bool>("flag"));
       EXPECT_EQ(w.OnDisk()->GetInt("flag"), 1);  // saved means flushed
       EXPECT_TRUE(w.log.Entries().empty());
     }},
    {"FalseIsStoredAsInt0AndBeatsTheDefault",
     [](SaveWorld& w) {
       SaveStore::Save("flag", false);
       // The default of -1 would come back if the key were missing, so 0 proves a stored value;
       // the next line does the same with a default of true.
       EXPECT_EQ(w.store->GetInt("flag", -1), 0);
       EXPECT_FALSE(SaveStore::Load<bool>("flag", true));
     }},
    {"AnyNonZeroIntLoadsAsTrue",
     [](SaveWorld& w) {
       w.store->SetInt("two", 2);
       w.store->SetInt("minus", -1);
       EXPECT_TRUE(SaveStore::Load<bool>("two"));
       EXPECT_TRUE(SaveStore::Load<bool>("minus", false));
     }},
    {"FloatIsStoredAsStoreFloat",
     [](SaveWorld& w) {
       SaveStore::Save(save_keys::kLevel1HouseBestTime, 7199.25f);
       EXPECT_EQ(w.KindOf(save_keys::kLevel1HouseBestTime), PreferenceKind::Float);
       EXPECT_EQ(SaveStore::Load<float>(save_keys::kLevel1HouseBestTime), 7199.25f);
       EXPECT_EQ(w.OnDisk()->GetFloat(save_keys::kLevel1HouseBestTime), 7199.25f);
     }},
    {"MissingFloatAndBoolGiveZeroOrTheDefaultWithoutALogLine",
     [](SaveWorld& w) {
       EXPECT_EQ(SaveStore::Load<float>("missing"), 0.0f);
       EXPECT_EQ(SaveStore::Load<float>("missing", 360.0f), 360.0f);
       EXPECT_FALSE(SaveStore::Load<bool>("missing"));
       EXPECT_TRUE(SaveStore::Load<bool>("missing", true));
       EXPECT_TRUE(w.log.Entries().empty());
     }},
    {"IntegersAreStoredAsJsonTextNotAsStoreInts",
     [](SaveWorld& w) {
       // An int takes the JSON path and lands as the text 5, while the store's Int kind is what a
       // saved bool uses.
       SaveStore::Save("count", 5);
       EXPECT_EQ(w.KindOf("count"), PreferenceKind::Text);
       EXPECT_EQ(w.store->GetString("count"), "5");
       EXPECT_EQ(SaveStore::Load<int>("count"), 5);
       // This is -(2^53 + 1), which a double cannot hold: a trip through one would give back
       // -9007199254740992.
       SaveStore::Save("big", -9007199254740993LL);
       EXPECT_EQ(SaveStore::Load<long long>("big"), -9007199254740993LL);
     }},
    {"TextsAreStoredAsJsonStrings",
     [](SaveWorld& w) {
       SaveStore::Save("text", std::string("say \"quack\"\n"));
       EXPECT_EQ(w.store->GetString("text"), R"("say \"quack\"\n")");
       EXPECT_EQ(SaveStore::Load<std::string>("text"), "say \"quack\"\n");
       // A literal would convert to bool more readily than to std::string in overload resolution;
       // the quoted text shows that it is saved as text and not as 1.
       SaveStore::Save("literal", "Ente");
       EXPECT_EQ(w.store->GetString("literal"), "\"Ente\"");
     }},
    {"DoublesReadBackEqual",
     [](SaveWorld&) {
       // 0.1 has no exact binary form, 1e300 is beyond float's range and 5e-324 is the smallest
       // positive double, so too few digits or a detour through float would change them.
       for (double value : {0.1, -1e300, 5e-324, 7200.0}) {
         SaveStore::Save("d", value);
         EXPECT_EQ(SaveStore::Load<double>("d"), value);
       }
     }},
    {"EmptyDictionaryIsAnEmptyJsonObject",
     [](SaveWorld& w) {
       SaveStore::Save(save_keys::kLevel1HouseDucks, BoolMap{});
       EXPECT_EQ(w.store->GetString(save_keys::kLevel1HouseDucks), "{}");
       EXPECT_TRUE(SaveStore::Load<BoolMap>(save_keys::kLevel1HouseDucks).empty());
       // An empty result could also be a fallback; the empty log shows that {} was really loaded.
       EXPECT_TRUE(w.log.Entries().empty());
     }},
    {"SingleEntryDictionaryIsOneJsonMember",
     [](SaveWorld& w) {
       SaveStore::Save(save_keys::kLevel1HouseDucks, BoolMap{{"a", true}});
       EXPECT_EQ(w.store->GetString(save_keys::kLevel1HouseDucks), R"({"a":true})");
       EXPECT_EQ(SaveStore::Load<BoolMap>(save_keys::kLevel1HouseDucks), (BoolMap{{"a", true}}));
     }},
    {"DuckDictionaryRoundTripsThroughTheFile",
     [](SaveWorld& w) {
       // The keys hold a non-ASCII letter and quotes, and one value is false, so both the escaping
       // and entries that are not true have to survive the file.
       const std::unordered_map<std::string, bool> ducks = {
           {"Duck_Kitchen_01", true}, {"Ente_ü_\"01\"", true}, {"Duck_Hell_7", false}};
       SaveStore::Save(save_keys::kLevel1HouseDucks, ducks);
       auto reopened = w.OnDisk();
       SaveStore::SetStore(reopened.get());
       using DuckMap = std::unordered_map<std::string, bool>;
       const auto loaded = SaveStore::Load<DuckMap>(save_keys::kLevel1HouseDucks);
       EXPECT_EQ(loaded, ducks);
       // reopened is freed when this case returns, so SaveStore goes back to the world's store
       // first.
       SaveStore::SetStore(w.store.get());
     }},
    {"TextThatIsNotJsonIsALoggedFailure",
     [](SaveWorld& w) {
       // The JSON breaks off in the middle of true. The log is cleared between the two loads so
       // that each must report its own failure.
       w.store->SetString("ducks", "{\"Duck_01\": tru");
       EXPECT_TRUE(SaveStore::Load<BoolMap>("ducks").empty());
       w.ExpectOneLoadFailure("ducks");
       w.log.Clear();
       EXPECT_EQ(SaveStore::Load<BoolMap>("ducks", BoolMap{{"d", true}}), (BoolMap{{"d", true}}));
       w.ExpectOneLoadFailure("ducks");
     }},
    {"JsonOfAnotherShapeIsALoggedFailure",
     [](SaveWorld& w) {
       // Valid JSON, but 1 is not accepted as a bool here, although a stored Int 1 loads as true
       // on the plain bool path.
       w.store->SetString("ducks", R"({"Duck_01": 1})");
       EXPECT_TRUE(SaveStore::Load<BoolMap>("ducks").empty());
       w.ExpectOneLoadFailure("ducks");
       w.log.Clear();
       w.store->SetString("list", "[true]");
       EXPECT_EQ(SaveStore::Load<std::string>("list", "fallback"), "fallback");
       w.ExpectOneLoadFailure("list");
     }},
    {"NumbersTheIntegerTypeCannotHoldAreLoggedFailures",
     [](SaveWorld& w) {
       // 5.5 has a fraction, 4294967296 is 2^32 and would wrap to 0 in 32 bits, and true and "5"
       // are not numbers. -1 is a fine int, so it is loaded as unsigned, where it would wrap to
       // 4294967295.
       const char* texts[] = {"5.5", "4294967296", "-1", "true", "\"5\""};
       for (const char* text : texts) {
         w.log.Clear();
         w.store->SetString("n", text);
         const bool asInt = std::string_view(text) != "-1";
         if (asInt) {
           EXPECT_EQ(SaveStore::Load<int>("n", 7), 7) << text;
         } else {
           EXPECT_EQ(SaveStore::Load<unsigned>("n", 7u), 7u) << text;
         }
         w.ExpectOneLoadFailure("n");
       }
     }},
    {"AListOfIntegersHoldsEachElementToTheSameRule",
     [](SaveWorld& w) {
       // 1e118 as an int would be undefined; 5.5 would silently become 5.
       for (const char* text : {"[1, 1e118]", "[5.5]", "[4294967296]"}) {
         w.log.Clear();
         w.store->SetString("list", text);
         // One bad element rejects the whole list: [1, 1e118] gives the default {9}, not a list
         // that keeps the 1.
         EXPECT_EQ(SaveStore::Load<std::vector<int>>("list", {9}), std::vector<int>{9}) << text;
         w.ExpectOneLoadFailure("list");
       }
       w.store->SetString("list", "[1, -2]");
       EXPECT_EQ(SaveStore::Load<std::vector<int>>("list"), (std::vector<int>{1, -2}));
     }},
    {"ValueOfAnotherKindGivesTheFallback",
     [](SaveWorld& w) {
       // On the float and bool paths a value of another kind gives the fallback without a log
       // line; the JSON path below reports it.
       w.store->SetString("text", "1");
       EXPECT_EQ(SaveStore::Load<float>("text", 3.0f), 3.0f);
       EXPECT_FALSE(SaveStore::Load<bool>("text"));
       EXPECT_TRUE(w.log.Entries().empty());
       w.store->SetFloat("float", 1.0f);
       EXPECT_TRUE(SaveStore::Load<BoolMap>("float").empty());  // no text: not JSON
       w.ExpectOneLoadFailure("float");
     }},
    {"MissingKeyOnTheJsonPathGivesTheEmptyValueOrTheDefault",
     [](SaveWorld& w) {
       EXPECT_TRUE(SaveStore::Load<BoolMap>("missing").empty());
       EXPECT_EQ(SaveStore::Load<int>("missing", 9), 9);
       EXPECT_FALSE(SaveStore::KeyExists("missing"));
       EXPECT_FALSE(w.store->HasKey("missing"));  // a load never creates a key
     }},
    {"DeleteKeyRemovesAndFlushes",
     [](SaveWorld& w) {
       SaveStore::Save(save_keys::kLevel1HouseCurrentTime, 12.5f);
       ASSERT_TRUE(SaveStore::KeyExists(save_keys::kLevel1HouseCurrentTime));
       SaveStore::DeleteKey(save_keys::kLevel1HouseCurrentTime);
       EXPECT_FALSE(SaveStore::KeyExists(save_keys::kLevel1HouseCurrentTime));
       EXPECT_FALSE(w.OnDisk()->HasKey(save_keys::kLevel1HouseCurrentTime));
     }},
    {"DeleteKeyOfAMissingKeyChangesNothingAndDoesNotFlush",
     [](SaveWorld& w) {
       // The unflushed entry acts as a marker: had DeleteKey flushed for a key that is not there,
       // the entry would be in the file.
       w.store->SetInt("unflushed", 1);
       SaveStore::DeleteKey("missing");
       EXPECT_TRUE(w.store->HasPendingChanges());
       EXPECT_FALSE(w.OnDisk()->HasKey("unflushed"));
       EXPECT_EQ(w.store->Size(), 1u);
     }},
    {"SaveMenuResetKeepsTheBestTime",
     [](SaveWorld& w) {
       SaveStore::Save(save_keys::kLevel1HouseBestTime, 300.0f);
       SaveStore::Save(save_keys::kLevel1HouseCurrentTime, 42.0f);
       SaveStore::Save(save_keys::kLevel1HouseDucks, BoolMap{{"Duck_01", true}});
       SaveStore::DeleteKey(save_keys::kLevel1HouseCurrentTime);
       SaveStore::DeleteKey(save_keys::kLevel1HouseDucks);
       auto disk = w.OnDisk();
       EXPECT_EQ(disk->GetFloat(save_keys::kLevel1HouseBestTime), 300.0f);
       EXPECT_FALSE(disk->HasKey(save_keys::kLevel1HouseCurrentTime));
       EXPECT_FALSE(disk->HasKey(save_keys::kLevel1HouseDucks));
     }},
    {"AwkwardKeysAreUsedAsTheyStand",
     [](SaveWorld& w) {
       // Braces and percent signs would upset a key used as a format, and the quote and the SQL
       // text one pasted into a statement. The size check shows that no two keys merge and no
       // entry is lost.
       const std::string keys[] = {"",     "{0}",         "100%",
                                   "it's", "line\nbreak", "'; DROP TABLE prefs;"};
       for (const std::string& key : keys) {
         SaveStore::Save(key, true);
         EXPECT_TRUE(SaveStore::KeyExists(key)) << key;
         EXPECT_TRUE(SaveStore::Load<bool>(key)) << key;
       }
       EXPECT_EQ(w.OnDisk()->Size(), std::size(keys));
       w.store->SetString("{0}", "not json");
       (void)SaveStore::Load<BoolMap>("{0}");
       w.ExpectOneLoadFailure("{0}");  // the key is text, never a format
     }},
    {"TextThatCannotBeJsonIsALoggedSaveFailure",
     [](SaveWorld& w) {
       // The bytes 0xff and 0xfe never occur in UTF-8, so they cannot form a JSON string. Nothing
       // is stored, and the log line carries the bytes unchanged.
       SaveStore::Save("bad", std::string("\xff\xfe"));
       EXPECT_FALSE(SaveStore::KeyExists("bad"));
       ASSERT_EQ(w.log.Entries().size(), 1u);
       EXPECT_EQ(w.log.Entries()[0].level, platform::LogLevel::Info);
       EXPECT_TRUE(
           w.log.Entries()[0].text.starts_with("Save key:bad,value:\xff\xfe failure\n msg:"))
           << w.log.Entries()[0].text;
     }},
    {"WithNoStoreBoundEveryCallLogsAndReturns",
     [](SaveWorld& w) {
       // The six calls that follow give four lines: both saves and both loads report the missing
       // store, while KeyExists and DeleteKey just return.
       SaveStore::SetStore(nullptr);
       SaveStore::Save("k", true);
       SaveStore::Save("f", 1.5f);
       EXPECT_FALSE(SaveStore::KeyExists("k"));
       EXPECT_EQ(SaveStore::Load<float>("f", 2.0f), 2.0f);
       EXPECT_TRUE(SaveStore::Load<BoolMap>("m").empty());
       SaveStore::DeleteKey("k");
       EXPECT_EQ(w.log.Lines(),
                 (std::vector<std::string>{
                     "Save key:k,value:true failure\n msg:no preference store is bound",
                     "Save key:f,value:1.5 failure\n msg:no preference store is bound",
                     "Load key:f failure\n msg:no preference store is bound",
                     "Load key:m failure\n msg:no preference store is bound"}));
       SaveStore::SetStore(w.store.get());
     }},
    {"FailedFlushIsLoggedAndNotRaised",
     [](SaveWorld& w) {
       sqlite3* locker = nullptr;
       ASSERT_EQ(sqlite3_open(w.dir.File().c_str(), &locker), SQLITE_OK);
       // BEGIN IMMEDIATE takes SQLite's write lock on a second connection, so the flush inside
       // Save fails. The rollback releases it before the file is opened again below.
       ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
       SaveStore::Save("time", 1.5f);
       sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
       sqlite3_close(locker);
       EXPECT_TRUE(w.log.Contains(platform::LogLevel::Info,
                                  "Save key:time,value:1.5 failure\n msg:" + w.store->LastError()))
           << ::testing::PrintToString(w.log.Lines());
       EXPECT_EQ(SaveStore::Load<float>("time"), 1.5f);  // kept in memory, pending
       EXPECT_FALSE(w.OnDisk()->HasKey("time"));
     }},
};

// The case name becomes the end of the test name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(EdgeCases, SaveStoreTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A cheat key is the prefix followed by _Unlocked or _Activated; the default prefix itself ends in
// an underscore, which gives the double one in Cheat__Unlocked. A volume index is appended as
// plain decimal digits, without padding.
TEST(SaveKeysTest, CheatAndSettingsKeysAreBuiltFromTheirParts) {
  EXPECT_EQ(save_keys::CheatUnlockedKey(save_keys::kDefaultCheatPrefix), "Cheat__Unlocked");
  EXPECT_EQ(save_keys::CheatActivatedKey(save_keys::kDefaultCheatPrefix), "Cheat__Activated");
  EXPECT_EQ(save_keys::CheatActivatedKey(save_keys::kSteamCheatPrefix), "STEAM_Activated");
  EXPECT_EQ(save_keys::CheatActivatedKey(save_keys::kDiscordCheatPrefix), "DISCORD_Activated");
  EXPECT_EQ(save_keys::CheatUnlockedKey(""), "_Unlocked");
  EXPECT_EQ(save_keys::SettingsVolumeKey(0), "Settings.Volume.0");
  EXPECT_EQ(save_keys::SettingsVolumeKey(10), "Settings.Volume.10");
}

}  // namespace
