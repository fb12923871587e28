#pragma once

// Limits on the values physics reads from data. A float reading 3.5e38 becomes infinity,
// and a box of 1e20 or of a negative size has no meaning to a physics world: such values are
// errors where the data is read, not surprises in the middle of a frame.
//
// A registered float or Vector3 field marks itself with an attribute next to its
// registration:
//   DH_ATTRIBUTE(platform::SphereCollider, radius, PhysicalLength)     // 0 .. kMaxPhysicalExtent
//   DH_ATTRIBUTE(platform::Collider, center, PhysicalCoordinate)       // -max .. max
// Transform positions, rotations (degrees) and scales are coordinates.

#include <optional>
#include <string>
#include <string_view>

#include "platform/reflect/value.h"

namespace platform {

class MemberInfo;

// A kilometre a thousand times over: far past any level, well inside float precision for
// the physics world's queries.
inline constexpr double kMaxPhysicalExtent = 1e6;

// What is wrong with `value` as a coordinate (every component finite and within
// ±kMaxPhysicalExtent), or nothing when it is sound. Floats and Vector3s; other values pass.
[[nodiscard]] std::optional<std::string> CoordinateProblem(const Value& value);
// The same for a length or size: finite, 0 to kMaxPhysicalExtent.
[[nodiscard]] std::optional<std::string> LengthProblem(const Value& value);
// The problem of `value` for `member` by the member's attribute (PhysicalLength,
// PhysicalCoordinate); nothing for a sound value or an unmarked member.
[[nodiscard]] std::optional<std::string> PhysicalValueProblem(const MemberInfo& member,
                                                              const Value& value);

}  // namespace platform
