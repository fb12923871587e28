#pragma once

#include <cstdint>

namespace platform {

// A set of object layers (Object::Layer(), 0..31) as one bit per layer.
struct LayerMask {
  std::uint32_t bits = 0;

  [[nodiscard]] constexpr bool Contains(int layer) const {
    return layer >= 0 && layer < 32 && (bits & (std::uint32_t{1} << layer)) != 0;
  }
  [[nodiscard]] static constexpr LayerMask Of(int layer) {
    return LayerMask{layer >= 0 && layer < 32 ? std::uint32_t{1} << layer : 0};
  }
  [[nodiscard]] static constexpr LayerMask All() { return LayerMask{0xffffffffu}; }
  constexpr bool operator==(const LayerMask&) const = default;
};

// The layers the engine names. Scene data may use any layer from 0 to 31.
namespace Layers {
inline constexpr int Default = 0;
inline constexpr int TransparentFX = 1;
inline constexpr int IgnoreRaycast = 2;
inline constexpr int Water = 4;
inline constexpr int UI = 5;
}  // namespace Layers

// What a query sees when it names no layers: every layer but "Ignore Raycast".
inline constexpr LayerMask kDefaultRaycastLayers{~(std::uint32_t{1} << Layers::IgnoreRaycast)};

// Whether a query hits trigger volumes.
enum class QueryTriggers {
  UseWorldSetting,  // PhysicsWorld::queriesHitTriggers (true unless changed)
  Ignore,
  Collide,
};

}  // namespace platform
