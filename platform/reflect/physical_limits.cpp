/*
 * Turns a value into a message about its first bad component, or into nothing, with one shared
 * check behind both public forms and the member's attribute choosing between them.
 */
#include "platform/reflect/physical_limits.h"

#include <array>
#include <cmath>
#include <cstddef>

#include <fmt/format.h>

#include "platform/reflect/type_info.h"

namespace platform {
namespace {

std::optional<std::string> Problem(const Value& value, bool length) {
  std::array<double, 3> parts{};
  std::size_t count = 0;
  if (const Vec3* v = value.AsVec3()) {
    parts = {v->x, v->y, v->z};
    count = 3;
  } else if (double d = 0; value.ToDouble(d)) {
    parts[0] = d;
    count = 1;
  }
  static const char* const axes[] = {"x", "y", "z"};
  for (std::size_t i = 0; i < count; ++i) {
    const double d = parts[i];
    if (std::isfinite(d) && !(length && d < 0) && std::fabs(d) <= kMaxPhysicalExtent) continue;
    // Only a value with a problem has its axis named: scenes check many vectors.
    const std::string which = count == 1 ? std::string() : fmt::format(" {}", axes[i]);
    // Finiteness comes first: negative infinity in a length would otherwise read as a negative
    // size, and NaN, which fails these comparisons, as out of range.
    if (!std::isfinite(d)) return fmt::format("the{} value is not a finite number", which);
    if (length && d < 0) return fmt::format("the{} size {} is negative", which, d);
    return fmt::format("the{} value {} is out of range (at most {} in size)", which, d,
                       kMaxPhysicalExtent);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CoordinateProblem(const Value& value) {
  return Problem(value, false);
}

std::optional<std::string> LengthProblem(const Value& value) {
  return Problem(value, true);
}

std::optional<std::string> PhysicalValueProblem(const MemberInfo& member, const Value& value) {
  const TypeInfo& type = member.DeclaringType();
  // Marks are looked up on the declaring type alone, and a member with both marks is held to the
  // stricter length rule.
  if (type.FindAttribute(member.Name(), "PhysicalLength")) return LengthProblem(value);
  if (type.FindAttribute(member.Name(), "PhysicalCoordinate")) return CoordinateProblem(value);
  return std::nullopt;
}

}  // namespace platform
