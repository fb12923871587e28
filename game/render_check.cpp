// Authoring check of the drawing components: colour channels lie in 0..1. (Unknown mesh
// names are already refused by the loader: the mesh is an enumeration.)

#include <fmt/format.h>

#include "platform/reflect/type_info.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene_loader.h"

namespace {

// Tests each component against every row of the table and matches derived types too. Problems are
// appended to `errors` and the walk goes on, so one pass can report many.
void CheckColours(const platform::SceneData& scene, std::vector<std::string>& errors) {
  struct Checked {
    const platform::TypeInfo& type;
    std::initializer_list<const char*> fields;
  };
  const Checked checked[] = {
      {platform::TypeOf<platform::MeshRenderer>(), {"color", "emission"}},
      {platform::TypeOf<platform::Light>(), {"color", "ambient", "fogColor"}},
      {platform::TypeOf<platform::Crosshair>(), {"color"}},
  };
  for (const platform::SceneDataObject& object : scene.objects) {
    for (const platform::SceneDataComponent& component : object.components) {
      for (const Checked& c : checked) {
        if (!component.type || !component.type->DerivesFrom(c.type)) continue;
        for (const char* field : c.fields) {
          const platform::Value* value = component.Field(field);
          const platform::Color* colour = value ? value->AsColor() : nullptr;
          // A field that yields no value, or a value that is not a colour, is passed over without
          // an error.
          if (!colour) continue;
          for (float channel : {colour->r, colour->g, colour->b, colour->a}) {
            // Written as the accepting test so that NaN, which fails both comparisons, is reported
            // as well. The bounds pass: 1 is accepted, 1.2 is not.
            if (channel >= 0 && channel <= 1) continue;
            errors.push_back(fmt::format(
                "{}: object {}: field {}.{}: colour channels must lie in 0..1 (found {})",
                object.file, object.id, c.type.Name(), field, channel));
            // One error per field is enough: (2, 3, 0, 1) is reported once, for the 2.
            break;
          }
        }
      }
    }
  }
}

const bool registered = [] {
  platform::AuthoringChecks::Add("drawing colours", CheckColours);
  return true;
}();

}  // namespace
