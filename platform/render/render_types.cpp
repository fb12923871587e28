// Registration of the camera and the drawing components for scene data.

#include "platform/reflect/registration.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"

// Each component line gives a type, its base and its fields, and the enum line gives the shape
// names; a field or shape added in the headers needs adding here to be registered.
DH_COMPONENT(platform::Camera, platform::Component, fieldOfView, nearClipPlane, farClipPlane)
DH_ENUM(platform::PrimitiveMesh, Cube, Sphere, Capsule, Cylinder, Plane, Duck)
DH_COMPONENT(platform::MeshRenderer, platform::Component, mesh, size, center, color, emission)
DH_COMPONENT(platform::Light, platform::Component, color, intensity, ambient, fogColor, fogDensity)
DH_COMPONENT(platform::Crosshair, platform::Component, color, size, thickness)
