/*
 * Checks three small effect components by calling them directly and reading their state back,
 * without running a frame. Each depends on its component being enabled or its object being active,
 * and the particle effect also keeps totals shared by all its instances.
 */
#include <gtest/gtest.h>

#include "platform/engine/object.h"
#include "platform/kits/highlight_effect.h"
#include "platform/kits/particle_effect.h"
#include "platform/kits/radar_marker.h"
#include "tests/support/harness.h"

namespace {

using platform::Vec3;

TEST(ParticleEffectTest, PlaysAreCountedWhereTheyHappen) {
  testing_support::EngineHarness h;
  // The totals are static and outlive the engine, so plays from an earlier test would be counted
  // here without this reset.
  platform::ParticleEffect::ResetTotals();
  auto& a = h.Make("a").AddComponent<platform::ParticleEffect>();
  auto& b = h.Make("b").AddComponent<platform::ParticleEffect>();
  a.GetObject().SetPosition(Vec3(1, 2, 3));
  a.Play();
  a.GetObject().SetPosition(Vec3(4, 5, 6));
  a.Play();
  EXPECT_EQ(a.PlayCount(), 2);
  EXPECT_TRUE(a.IsPlaying());
  EXPECT_EQ(a.LastPlayPosition(), Vec3(4, 5, 6));
  b.GetObject().SetActive(false);
  b.Play();  // inactive: nothing
  EXPECT_EQ(b.PlayCount(), 0);
  b.GetObject().SetActive(true);
  b.Play();
  // Two plays of the first effect and one of the second; the call made while inactive left no
  // trace.
  EXPECT_EQ(platform::ParticleEffect::TotalPlays(), 3);
  // The second effect played last and its object was never moved, so the shared position is the
  // origin and not (4, 5, 6).
  EXPECT_EQ(platform::ParticleEffect::LastPlayPositionOfAny(), Vec3(0));
  a.Stop();
  EXPECT_FALSE(a.IsPlaying());
  platform::ParticleEffect::ResetTotals();
  EXPECT_EQ(platform::ParticleEffect::TotalPlays(), 0);
}

TEST(HighlightEffectTest, GlowsOnlyWhenSwitchedOnAndEnabled) {
  testing_support::EngineHarness h;
  auto& fx = h.Make("duck").AddComponent<platform::HighlightEffect>();
  EXPECT_FALSE(fx.IsGlowing());
  fx.SetHighlighted(true);
  EXPECT_TRUE(fx.IsGlowing());
  fx.SetEnabled(false);
  // Disabling hides the glow but keeps the request, so enabling again needs no new SetHighlighted
  // call.
  EXPECT_TRUE(fx.highlighted);
  EXPECT_FALSE(fx.IsGlowing());
  fx.SetEnabled(true);
  fx.GetObject().SetActive(false);
  EXPECT_FALSE(fx.IsGlowing());
}

TEST(RadarMarkerTest, ShownWhileEnabledAndActive) {
  testing_support::EngineHarness h;
  auto& marker = h.Make("duck").AddComponent<platform::RadarMarker>();
  EXPECT_TRUE(marker.IsOnRadar());
  marker.SetEnabled(false);
  EXPECT_FALSE(marker.IsOnRadar());
  marker.SetEnabled(true);
  marker.GetObject().SetActive(false);
  EXPECT_FALSE(marker.IsOnRadar());
}

}  // namespace
