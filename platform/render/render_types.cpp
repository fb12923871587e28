// Registration of the camera component for scene data.

#include "platform/reflect/registration.h"
#include "platform/render/camera.h"

DH_COMPONENT(platform::Camera, platform::Component, fieldOfView, nearClipPlane, farClipPlane)
