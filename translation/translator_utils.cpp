/*
 * Turns a token path into a stream of containers, each standing for one place that holds a text,
 * and sends the texts of a game object through the manager's lookup. PackObject does the walking;
 * PackType and PackAttribute resolve a static member and leave the rest of the path to it.
 * Translate feeds it one component per configured pair and writes each result back through the
 * container it was read from. Places are produced on demand, so the consumer's code runs between
 * two steps of the walk.
 */
#include "translation/translator_utils.h"

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/engine/component.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/reflect/type_info.h"
#include "translation/translator_config.h"
#include "translation/translator_manager.h"

namespace {

using platform::Instance;
using platform::Value;

// None, or a handle whose object is gone: nothing to walk, nothing to say.
bool IsMissing(const Value& v) {
  if (v.IsNone()) return true;
  if (v.AsHandle()) return v.HandleTarget() == nullptr;
  if (v.AsView()) return !v.IsLiveView();
  return false;
}

// A text array or a list of texts: the place to hand out element by element.
bool IsTextSequence(const Instance& seq) {
  // The order of the tests matters: `type` is followed only once the instance is live, and
  // ElementType is checked for null before IsText is asked of it.
  return seq.IsLive() && seq.type->IsSequence() && seq.type->ElementType() &&
         seq.type->ElementType()->IsText();
}

// The lambdas keep only the index and resolve the sequence again at each call, so a container that
// outlives a change of the list still works on its present state. Reading index 3 of a list that
// has shrunk to 3 elements gives an empty value and "index 3 is out of range (count 3)".
GSContainer ElementContainer(const Value& sequence, std::size_t index) {
  auto getter = [index](const Value& source, std::string& error) -> Value {
    const Instance seq = Instance::Of(source);
    if (!seq.IsLive()) {
      error = "the owner of the list has been destroyed";
      return {};
    }
    const std::size_t count = seq.type->Count(seq.address);
    if (index >= count) {
      error = fmt::format("index {} is out of range (count {})", index, count);
      return {};
    }
    return seq.type->Element(seq.address, index, seq);
  };
  auto setter = [index](const Value& source, const Value& value, std::string& error) {
    const Instance seq = Instance::Of(source);
    if (!seq.IsLive()) {
      error = "the owner of the list has been destroyed";
      return false;
    }
    return seq.type->SetElement(seq.address, index, value, error);
  };
  // The label needs the sequence's type, so the sequence must be live here; PackObject tests that
  // just before each call.
  const Instance seq = Instance::Of(sequence);
  return GSContainer(sequence, std::move(getter), std::move(setter),
                     fmt::format("element {} of {}", index, seq.type->Name()));
}

// An invalid_argument becomes an empty optional, so a value without that member ends only its own
// branch and PackObject goes on with the rest of its stack.
std::optional<GSContainer> MemberContainer(const Value& owner, std::string_view name) {
  try {
    return GSContainer(owner, std::string(name));
  } catch (const std::invalid_argument& e) {
    platform::Log::Info(e.what());
    return std::nullopt;
  }
}

}  // namespace

// Each stack entry pairs a value with the index of the segment to apply to it. For
// "items.[Iter].label" and two items, (obj, 0) becomes (items, 1), then (item 0, 2) and (item 1,
// 2); item 1's label is handed out first. The parameters are taken by value because the body runs
// after the call has returned, and `segments` may look into `tokenPath`.
translation::Generator<GSContainer> TranslatorUtils::PackObject(Value obj, std::string tokenPath) {
  const std::vector<std::string_view> segments = translation::SplitPath(tokenPath);
  const std::size_t last = segments.size() - 1;
  std::vector<std::pair<Value, std::size_t>> stack;
  stack.emplace_back(std::move(obj), 0);
  while (!stack.empty()) {
    // Moved out before the pop, which destroys the entry.
    auto [o, i] = std::move(stack.back());
    stack.pop_back();
    if (IsMissing(o)) continue;
    const bool iter = segments[i] == TranslatorConfig::kIterToken;
    if (i == last) {
      if (!iter) {
        if (auto c = MemberContainer(o, segments[i])) co_yield std::move(*c);
        continue;
      }
      for (std::size_t t = 0;; ++t) {
        // Resolved afresh in every round: the consumer ran during the co_yield and may have
        // shortened the list or destroyed its owner.
        const Instance seq = Instance::Of(std::as_const(o));
        if (!IsTextSequence(seq) || t >= seq.type->Count(seq.address)) break;
        co_yield ElementContainer(o, t);
      }
      continue;
    }
    if (iter) {
      const Instance seq = Instance::Of(std::as_const(o));
      if (!seq.IsLive() || !seq.type->IsSequence()) continue;
      // One reading of the count is enough here, since nothing is yielded inside this loop.
      const std::size_t count = seq.type->Count(seq.address);
      for (std::size_t t = 0; t < count; ++t)
        stack.emplace_back(seq.type->Element(seq.address, t, seq), i + 1);
      continue;
    }
    if (auto c = MemberContainer(o, segments[i])) stack.emplace_back(c->GetValue(), i + 1);
  }
}

namespace {

translation::Generator<GSContainer> One(GSContainer container) {
  co_yield std::move(container);
}

translation::Generator<GSContainer> Nothing() {
  co_return;
}

}  // namespace

// An ordinary function, not a coroutine, so the static member is read during the call and
// `tokenPath` may be a view. "Table.rows.[Iter]" splits into the member "Table" and the rest
// "rows.[Iter]", copied into a string for the walk that follows later.
translation::Generator<GSContainer> TranslatorUtils::PackType(const platform::TypeInfo& type,
                                                              std::string_view tokenPath) {
  const std::size_t dot = tokenPath.find('.');
  const std::string_view first = tokenPath.substr(0, dot);
  try {
    GSContainer member(type, std::string(first));
    if (dot == std::string_view::npos) return One(std::move(member));
    return PackObject(member.GetValue(), std::string(tokenPath.substr(dot + 1)));
  } catch (const std::invalid_argument& e) {
    platform::Log::Info(e.what());
    return Nothing();
  }
}

translation::Generator<GSContainer> TranslatorUtils::PackAttribute() {
  for (const platform::TypeInfo* type : platform::TypeRegistry::GameTypes()) {
    for (const platform::MemberInfo* member : type->StaticMembers()) {
      const std::optional<TranslateAttribute> marker = TranslateAttribute::Of(*member);
      if (!marker) continue;
      GSContainer container(*member);
      if (!marker->HasToken()) {
        co_yield std::move(container);
        continue;
      }
      for (GSContainer& place : PackObject(container.GetValue(), *marker->TokenPath()))
        co_yield std::move(place);
    }
  }
}

void TranslatorUtils::Translate(platform::Object* go) {
  if (!go || !go->IsAlive()) return;
  const TranslatorConfig* config = TranslatorManager::Config();
  if (!config) return;
  // Each pair applies to the first living component whose type is, or derives from, the configured
  // one; further matches on the same object are passed over for that pair.
  for (const auto& [type, path] : config->Type2TokenPath()) {
    platform::Component* component = nullptr;
    for (const auto& c : go->Components()) {
      if (!c->IsAlive()) continue;
      const platform::TypeInfo* t = platform::TypeRegistry::TypeOf(*c);
      if (t && t->DerivesFrom(*type)) {
        component = c.get();
        break;
      }
    }
    if (!component) continue;
    for (const GSContainer& place : PackObject(Value::Handle(component), path)) {
      std::string text;
      // A place that gives no text is left alone. GetString returns an untranslated text
      // unchanged, and that is written back too.
      if (place.TryGet(text)) place.SetValue(TranslatorManager::GetString(text));
    }
  }
}

std::string TranslatorUtils::Translate(std::string_view text) {
  return TranslatorManager::GetString(text);
}
