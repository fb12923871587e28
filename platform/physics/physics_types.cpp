// Registration of the collider and rigid-body components for scene data.

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/registration.h"

DH_COMPONENT(platform::Collider, platform::Component, isTrigger, center)
DH_COMPONENT(platform::BoxCollider, platform::Collider, size)
DH_COMPONENT(platform::SphereCollider, platform::Collider, radius)
DH_COMPONENT(platform::CapsuleCollider, platform::Collider, radius, height, direction)
DH_COMPONENT(platform::MeshCollider, platform::Collider, vertices, indices, MeshChanged)
DH_COMPONENT(platform::Rigidbody, platform::Component, mass, drag, angularDrag, useGravity,
             isKinematic, freezeRotation, (velocity, Velocity, SetVelocity))

// Sizes and offsets physics can hold: finite, within platform::kMaxPhysicalExtent, sizes not
// negative (platform/reflect/physical_limits.h).
DH_ATTRIBUTE(platform::Collider, center, PhysicalCoordinate)
DH_ATTRIBUTE(platform::BoxCollider, size, PhysicalLength)
DH_ATTRIBUTE(platform::SphereCollider, radius, PhysicalLength)
DH_ATTRIBUTE(platform::CapsuleCollider, radius, PhysicalLength)
DH_ATTRIBUTE(platform::CapsuleCollider, height, PhysicalLength)
DH_ATTRIBUTE(platform::Rigidbody, velocity, PhysicalCoordinate)
