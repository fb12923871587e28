/*
 * Follows key rebinds and the two look sensitivities between the preference store, the action
 * asset and the static fields of RebindSaveLoad. That component loads when it is enabled and saves
 * when it is disabled, so a test fills the store, calls MakeRebind, and disables the component to
 * see what is written back. The static fields outlive a test, so the fixture puts them back to
 * their defaults on both sides. The remaining tests cover resetting the bindings, the "Custom"
 * composite and the sliders that edit the sensitivities.
 */
#include <gtest/gtest.h>

#include "input/binding_persistence.h"
#include "input/sensitivity_slider.h"
#include "platform/input/composites.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/slider.h"
#include "tests/core/input_flow_fixture.h"

namespace {

// Moves the Pause binding b-pause to the P key. The same text is expected back after a save, so
// its field order and spacing must match what the save writes.
constexpr const char* kJumpOverride =
    R"({"bindings":[{"action":"Gameplay/Pause","id":"b-pause","path":"<Keyboard>/p","interactions":"","processors":""}]})";

// The fixture owns the store and the engine gets only a pointer to it. Members are destroyed
// before base classes, so the store would be gone before the engine in InputFlow; that is why
// TearDown quits the engine itself.
struct BindingPersistenceTest : ::testing::Test, input_flow_test::InputFlow {
  std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::OpenInMemory();
  platform::Object* holder = nullptr;

  void SetUp() override {
    h.engine.SetService<platform::PreferenceStore>(store.get());
    RebindSaveLoad::MouseSensivity = RebindSaveLoad::kDefaultMouseSensivity;
    RebindSaveLoad::StickSensivity = RebindSaveLoad::kDefaultStickSensivity;
  }
  void TearDown() override {
    h.engine.Quit();  // components save while the store is still there
    // This has to follow Quit, since the components save the current sensitivities while they shut
    // down.
    RebindSaveLoad::MouseSensivity = RebindSaveLoad::kDefaultMouseSensivity;
    RebindSaveLoad::StickSensivity = RebindSaveLoad::kDefaultStickSensivity;
  }
  RebindSaveLoad& MakeRebind() {
    holder = &h.Make("Rebind");
    // The batch holds back enabling until actions is set. Without it the component would be
    // enabled, and would load, with no asset to apply the overrides to.
    h.engine.BeginBatch();
    auto& r = holder->AddComponent<RebindSaveLoad>();
    r.actions = playerInput;
    h.engine.EndBatch();
    return r;
  }
  // The id must belong to a binding in the asset, as the action and index are used unchecked. The
  // effective path is the override if there is one and the binding's own path otherwise.
  std::string Path(const char* id) {
    int index = -1;
    platform::InputAction* a = Asset().FindBinding(id, index);
    return a->Bindings()[static_cast<std::size_t>(index)].EffectivePath();
  }
};

}  // namespace

TEST_F(BindingPersistenceTest, FirstRunAppliesNothingAndSavesEmptyOverridesAndDefaults) {
  RebindSaveLoad& r = MakeRebind();
  EXPECT_FLOAT_EQ(RebindSaveLoad::GetMouseSensivity(), 0.02F);
  EXPECT_FLOAT_EQ(RebindSaveLoad::GetJoystickSensivity(), 1.0F);
  r.SetEnabled(false);
  ASSERT_TRUE(store->HasKey("rebinds"));
  EXPECT_EQ(store->Find("rebinds")->index(), 2U);  // text
  // The fallback "x" tells a stored empty text from a missing key, which would read as "x".
  EXPECT_EQ(store->GetString("rebinds", "x"), "");
  EXPECT_FLOAT_EQ(store->GetFloat("MouseSensivity"), 0.02F);
  EXPECT_FLOAT_EQ(store->GetFloat("StickSensivity"), 1.0F);
  EXPECT_FALSE(store->HasPendingChanges());  // flushed
}

TEST_F(BindingPersistenceTest, StoredOverridesAndSensitivitiesLoadWhenEnabledAndSaveBack) {
  // The store is filled before MakeRebind because the values are read once, when the component is
  // enabled.
  store->SetString("rebinds", kJumpOverride);
  store->SetFloat("MouseSensivity", 0.5F);
  store->SetFloat("StickSensivity", 2.5F);
  RebindSaveLoad& r = MakeRebind();
  EXPECT_EQ(Path("b-pause"), "<Keyboard>/p");
  EXPECT_FLOAT_EQ(RebindSaveLoad::MouseSensivity, 0.5F);
  EXPECT_FLOAT_EQ(RebindSaveLoad::StickSensivity, 2.5F);
  // The setter changes the static field, and the store gets 0.75 only when the component is
  // disabled below.
  RebindSaveLoad::SetMouseSensivity(0.75F, "settings");
  r.SetEnabled(false);
  EXPECT_EQ(store->GetString("rebinds"), kJumpOverride);
  EXPECT_FLOAT_EQ(store->GetFloat("MouseSensivity"), 0.75F);
}

TEST_F(BindingPersistenceTest, BadStoredOverridesAreLoggedAndChangeNothing) {
  int index = -1;
  // This override is in place before loading, so the checks can show that a failed load does not
  // clear what the asset already holds.
  Asset()
      .FindBinding("b-skip-space", index)
      ->ApplyBindingOverride(index, {"<Keyboard>/k", "", ""}, nullptr);
  // The first text is not JSON, the second has a string where the list of bindings belongs, and
  // the third is an array at the top level instead of an object.
  for (const char* bad : {"{{{", R"({"bindings": "none"})", "[]"}) {
    store->SetString("rebinds", bad);
    store->SetFloat("StickSensivity", 3.0F);
    h.log.Clear();
    RebindSaveLoad& r = MakeRebind();
    EXPECT_EQ(Path("b-skip-space"), "<Keyboard>/k") << bad;
    EXPECT_EQ(Path("b-pause"), "<Keyboard>/escape") << bad;
    EXPECT_EQ(h.log.Entries().size(), 1U) << bad;
    EXPECT_FLOAT_EQ(RebindSaveLoad::StickSensivity, 3.0F);  // still loaded
    // The component is removed so that the next text is loaded by a new one. Its saving on the way
    // out does no harm, because the loop writes both keys again first.
    h.engine.Destroy(r.GetObject());
    h.Frames(1);
  }
}

TEST_F(BindingPersistenceTest, AnOverrideForAVanishedBindingIsSkippedTheOthersApply) {
  // No binding has the id b-gone, so that entry costs one log message, and the entry after it must
  // still be applied.
  store->SetString(
      "rebinds",
      R"({"bindings":[{"action":"Gameplay/Dash","id":"b-gone","path":"<Keyboard>/x","interactions":"","processors":""},)"
      R"({"action":"Gameplay/Pause","id":"b-pause","path":"<Keyboard>/p","interactions":"","processors":""}]})");
  MakeRebind();
  EXPECT_EQ(Path("b-pause"), "<Keyboard>/p");
  EXPECT_EQ(h.log.Entries().size(), 1U);
}

TEST_F(BindingPersistenceTest, ASensitivityStoredAsTextOrNotFiniteReadsAsTheDefault) {
  // Text is not converted, even when it reads as a number, and NaN is refused although it has the
  // right type. The results are the defaults 0.02 and 1.0.
  store->SetString("MouseSensivity", "0.5");
  store->SetFloat("StickSensivity", std::numeric_limits<float>::quiet_NaN());
  MakeRebind();
  EXPECT_FLOAT_EQ(RebindSaveLoad::MouseSensivity, 0.02F);
  EXPECT_FLOAT_EQ(RebindSaveLoad::StickSensivity, 1.0F);
}

TEST_F(BindingPersistenceTest, ResetAllClearsEveryMapAndForgetsTheStoredOverrides) {
  RebindSaveLoad& r = MakeRebind();
  int index = -1;
  Asset()
      .FindBinding("b-pause", index)
      ->ApplyBindingOverride(index, {"<Keyboard>/p", "", ""}, nullptr);
  Asset()
      .FindBinding("b-submit", index)
      ->ApplyBindingOverride(index, {"<Keyboard>/space", "", ""}, nullptr);
  store->SetString("rebinds", "{}");
  // Flushing here clears the pending state, so the pending change seen after ResetAll can come
  // only from its deleting the key.
  store->Flush();
  auto& reset = holder->AddComponent<ResetAllBindings>();
  reset.inputActions = playerInput;
  reset.ResetAll();
  EXPECT_EQ(Asset().SaveBindingOverridesAsJson(), "");
  EXPECT_FALSE(store->HasKey("rebinds"));
  EXPECT_TRUE(store->HasPendingChanges());  // deleted without flushing
  // Disabling saves again, so the key comes back, now with the empty text of an asset without
  // overrides.
  r.SetEnabled(false);
  EXPECT_EQ(store->GetString("rebinds", "x"), "");
}

TEST_F(BindingPersistenceTest, WithoutAnAssetTheStoredOverridesAreKept) {
  store->SetString("rebinds", kJumpOverride);
  holder = &h.Make("Rebind");
  // No batch is used and actions stays unset. With no asset to read overrides from, the save must
  // leave the stored text alone and not replace it with an empty one.
  auto& r = holder->AddComponent<RebindSaveLoad>();
  r.SetEnabled(false);
  EXPECT_EQ(store->GetString("rebinds"), kJumpOverride);
}

TEST_F(BindingPersistenceTest, CustomCompositeIsRegisteredAtStartUpAndScalesTheStick) {
  // The hooks register the composite, so they must run before the JSON below, which refers to it
  // by name, is parsed.
  h.engine.RunStartupHooks();
  const platform::CompositeInfo* info = platform::InputComposites::Find("Custom");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->displayFormat, "{multiplier}*{stick}");
  auto result =
      platform::InputActionAsset::FromJson(R"({"maps": [{"name": "M", "id": "m", "actions": [
      {"name": "Look", "id": "a", "type": "Value", "expectedControlType": "Vector2", "bindings": [
        {"id": "c", "composite": "Custom", "parameters": {"scaleFactor": 2}, "parts": [
          {"id": "p1", "name": "multiplier", "path": "<Gamepad>/leftTrigger"},
          {"id": "p2", "name": "stick", "path": "<Gamepad>/leftStick"}]}]}]}]})",
                                           &input);
  ASSERT_TRUE(result.asset) << result.error;
  result.asset->Enable();
  input.QueueConnect(platform::DeviceKind::Gamepad, true);
  struct Case {
    float multiplier;
    platform::Vec2 expected;
  };
  // The result is stick * multiplier * scaleFactor. With a scale factor of 2, a trigger at 0.5
  // gives the stick value (0.6, -0.8) unchanged, and a trigger at 1 gives (1.2, -1.6), which is
  // not cut back to length 1.
  for (const Case c : {Case{0.5F, {0.6F, -0.8F}}, Case{0.0F, {0, 0}}, Case{1.0F, {1.2F, -1.6F}}}) {
    input.QueueValue("<Gamepad>/leftStick", platform::Vec2(0.6F, -0.8F));
    input.QueueValue("<Gamepad>/leftTrigger", platform::Vec2(c.multiplier, 0));
    h.Frames(1);
    const platform::Vec2 v = result.asset->FindAction("Look")->ReadVector2();
    EXPECT_NEAR(v.x, c.expected.x, 1e-6F) << c.multiplier;
    EXPECT_NEAR(v.y, c.expected.y, 1e-6F) << c.multiplier;
  }
}

TEST_F(BindingPersistenceTest, SensitivitySliderShowsAndEditsItsOwnSensitivity) {
  store->SetFloat("StickSensivity", 2.5F);
  // The stored 2.5 must be in the static field before the slider is enabled, because that is where
  // the slider's starting value comes from.
  MakeRebind();
  platform::Object& ui = h.Make("Slider");
  // Within the batch the range, the link to the slider and the listener are all set before
  // anything is enabled. The range of 0 to 5 leaves room for both 2.5 and 3 without clamping.
  h.engine.BeginBatch();
  auto& slider = ui.AddComponent<platform::Slider>();
  slider.minValue = 0;
  slider.maxValue = 5;
  auto& sens = ui.AddComponent<S_SensivitySlider>();
  sens.sensivityType = S_SensivitySlider::SensivityType::Joystick;
  sens.slider = slider;
  slider.onValueChanged.AddListener(&sens, &S_SensivitySlider::SetValue);
  h.engine.EndBatch();
  EXPECT_FLOAT_EQ(slider.Value(), 2.5F);
  slider.SetValue(3.0F);
  EXPECT_FLOAT_EQ(RebindSaveLoad::StickSensivity, 3.0F);
  EXPECT_FLOAT_EQ(RebindSaveLoad::MouseSensivity, 0.02F);
  EXPECT_FLOAT_EQ(store->GetFloat("StickSensivity"), 2.5F);  // nothing stored yet
}

TEST(SliderWidget, ClampsRoundsAndRaisesOnChangeOnly) {
  testing_support::EngineHarness h;
  auto& slider = h.Make("S").AddComponent<platform::Slider>();
  slider.minValue = 1;
  slider.maxValue = 3;
  std::vector<float> seen;
  slider.onValueChanged.AddListener(&seen, [&](float v) { seen.push_back(v); });
  // 5 is clamped to 3 and reported; 3 is then no change, and NaN is ignored. With whole numbers
  // on, 1.6 becomes 2 and is reported. The last call sets 1 silently, which is the minimum, so the
  // normalized value is (1 - 1) / (3 - 1) = 0.
  slider.SetValue(5);
  slider.SetValue(3);
  slider.SetValue(std::numeric_limits<float>::quiet_NaN());
  slider.wholeNumbers = true;
  slider.SetValue(1.6F);
  slider.SetValueWithoutNotify(1.0F);
  EXPECT_EQ(seen, (std::vector<float>{3, 2}));
  EXPECT_FLOAT_EQ(slider.Value(), 1.0F);
  EXPECT_FLOAT_EQ(slider.NormalizedValue(), 0.0F);
}
