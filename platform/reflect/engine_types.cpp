// Registration of the engine's own types: scene objects and the component base, so scene
// data and level-bound calls reach their members.

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/reflect/registration.h"

DH_TYPE(platform::Object, (name, Name, SetName), (tag, Tag, SetTag), (layer, Layer, SetLayer),
        (activeSelf, ActiveSelf), (activeInHierarchy, ActiveInHierarchy), SetActive)

DH_TYPE(platform::Component, (enabled, Enabled, SetEnabled), SetEnabled, StopAllSequences,
        CancelInvoke)

DH_ENUM(platform::LoadSceneMode, Single, Additive)

namespace platform::reflect_detail {
// Referenced by the registry so that this file, and the registrations above, are always
// linked with it.
void LinkEngineTypes() {}
}  // namespace platform::reflect_detail
