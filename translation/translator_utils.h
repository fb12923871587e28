#pragma once

#include <string>
#include <string_view>

#include "platform/reflect/value.h"
#include "translation/generator.h"
#include "translation/gs_container.h"

namespace platform {
class Object;
class TypeInfo;
}  // namespace platform

// Packing: an object and a token path (translation/translator_config.h) turned into the
// containers on the text places the path designates; and the translation entry points.
class TranslatorUtils {
 public:
  // The places of `tokenPath` from `obj`, lazily: nothing is read until the first element is
  // asked for, and each container is made just before it is handed out. Pending values are
  // kept on a stack, the elements of an inner "[Iter]" pushed in order, so they are walked
  // from the last to the first; a final "[Iter]" over a text array or text list gives one
  // container per element, from the first, reading the count again before each. None values,
  // missing objects and final values that are neither text arrays nor text lists give
  // nothing; a name the value's type lacks is logged and gives nothing.
  static translation::Generator<GSContainer> PackObject(platform::Value obj, std::string tokenPath);
  // The same from the static member named by the first segment, read now, with the rest of
  // the path. A one-segment path gives the static member's own container.
  static translation::Generator<GSContainer> PackType(const platform::TypeInfo& type,
                                                      std::string_view tokenPath);
  // Every static member of the game's types that carries TranslateAttribute, in the
  // registry's order of types and of members: the member itself when its marker has no
  // token path, else the places of its path from its value.
  static translation::Generator<GSContainer> PackAttribute();

  // Rewrites the configured texts of the components of `go` itself (not its children)
  // through the translation manager's lookup. Does nothing for a missing object or while
  // the manager is not set up.
  static void Translate(platform::Object* go);
  // TranslatorManager::GetString.
  static std::string Translate(std::string_view text);
};
