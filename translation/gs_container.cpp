/*
 * Resolves a place once, at construction, and then reads or writes it on demand. Places given by
 * name look up their member in the constructor, which throws when the name is unknown; element
 * places carry a getter and a setter instead. GetValue and SetValue branch on that kind and gather
 * reported errors and standard exceptions alike into one string, and a non-empty string is what
 * counts as failure and gets logged. The marker class supplies the token path registered on a
 * member.
 */
#include "translation/gs_container.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "platform/engine/log.h"
#include "translation/white_space.h"

namespace {

// Text form of a value in this engine's log lines: none is empty, as in the messages'
// source format.
std::string TextOf(const platform::Value& value) {
  return value.IsNone() ? std::string() : value.ToString();
}

std::string TextOf(const platform::MemberInfo* info) {
  return info ? info->ToString() : std::string();
}

void LogAccessorFailure(const platform::Value& source, std::string_view accessor,
                        std::string_view function, std::string_view error) {
  platform::Log::Info(fmt::format("{} 调用 {} : {} 时发生以下错误:\n{}", TextOf(source), accessor,
                                  function, error));
}

void LogMemberFailure(const platform::Value& source, const platform::MemberInfo* info,
                      std::string_view operation, std::string_view error) {
  platform::Log::Info(fmt::format("{} 调用 {} 的 {} 时发生以下错误:\n{}", TextOf(source),
                                  TextOf(info), operation, error));
}

}  // namespace

// --- TranslateAttribute ---------------------------------------------------------------

std::optional<TranslateAttribute> TranslateAttribute::Of(const platform::MemberInfo& member) {
  const platform::Attribute* marker = member.FindAttribute(kName);
  if (!marker) return std::nullopt;
  return TranslateAttribute(marker->argument);
}

bool TranslateAttribute::HasToken() const {
  return tokenPath_ && !translation::IsBlank(*tokenPath_);
}

// --- GSContainer ----------------------------------------------------------------------

GSContainer::GSContainer(platform::Value source, std::string token)
    : source_(std::move(source)), token_(std::move(token)) {
  const platform::Instance owner = platform::Instance::Of(std::as_const(source_));
  if (!owner.type) {
    throw std::invalid_argument(
        fmt::format("GSContainer: \"{}\" is not an object of a registered type, so it has no "
                    "member \"{}\"",
                    TextOf(source_), *token_));
  }
  info_ = owner.type->FindMember(*token_);
  if (!info_) {
    throw std::invalid_argument(fmt::format(
        "GSContainer: the type {} has no instance member \"{}\"", owner.type->Name(), *token_));
  }
}

GSContainer::GSContainer(const platform::TypeInfo& type, std::string token)
    : token_(std::move(token)) {
  info_ = type.FindStaticMember(*token_);
  if (!info_) {
    throw std::invalid_argument(
        fmt::format("GSContainer: the type {} has no static member \"{}\"", type.Name(), *token_));
  }
}

// `source_` stays none and `type_` keeps its Reflect default, so access goes through `info_` with
// an owner made from a none value.
GSContainer::GSContainer(const platform::MemberInfo& info) : token_(info.Name()), info_(&info) {}

// `token_` and `info_` stay empty for this kind, so ToString leaves both blank and log lines rely
// on `description_`.
GSContainer::GSContainer(platform::Value source, Getter getter, Setter setter,
                         std::string description)
    : source_(std::move(source)),
      type_(GSType::GS),
      getter_(std::move(getter)),
      setter_(std::move(setter)),
      description_(std::move(description)) {}

// Derived from `source_` again for each access instead of being kept from construction.
platform::Instance GSContainer::Owner() const {
  return platform::Instance::Of(std::as_const(source_));
}

platform::Value GSContainer::GetValue() const {
  switch (type_) {
    case GSType::GS: {
      std::string error;
      platform::Value value;
      try {
        value = getter_ ? getter_(source_, error) : platform::Value();
        // Calling an empty std::function would throw std::bad_function_call; checking first gives
        // the log line a plainer reason.
        if (!getter_) error = "the container has no getter";
      } catch (const std::exception& e) {
        error = e.what();
      }
      // The message decides: a value that came together with an error text is dropped.
      if (error.empty()) return value;
      LogAccessorFailure(source_, "getter", description_, error);
      return {};
    }
    case GSType::Reflect: {
      // A member that is neither field nor property reads as none without a log line.
      if (!info_ || !(info_->IsField() || info_->IsProperty())) return {};
      std::string error;
      platform::Value value;
      try {
        value = info_->Get(Owner(), error);
      } catch (const std::exception& e) {
        error = e.what();
      }
      if (error.empty()) return value;
      LogMemberFailure(source_, info_, "GetValue", error);
      return {};
    }
  }
  // Reached only when `type_` holds neither enumerator. The throw lies outside the try blocks, so
  // unlike accessor failures it reaches the caller.
  throw std::out_of_range(
      fmt::format("GSContainer: unknown kind {}", static_cast<std::int32_t>(type_)));
}

void GSContainer::SetValue(const platform::Value& value) const {
  switch (type_) {
    case GSType::GS: {
      std::string error;
      try {
        if (!setter_) {
          error = "the container has no setter";
        } else if (!setter_(source_, value, error) && error.empty()) {
          // Supplies a reason when the setter returns false but leaves the text empty; without it
          // the check below would take the refusal for success and log nothing.
          error = "the setter refused the value";
        }
      } catch (const std::exception& e) {
        error = e.what();
      }
      // Only the text is looked at, so a setter that returns true but leaves a message is logged
      // too.
      if (!error.empty()) LogAccessorFailure(source_, "setter", description_, error);
      return;
    }
    case GSType::Reflect: {
      // The same filter as in GetValue: a write to such a member is dropped silently.
      if (!info_ || !(info_->IsField() || info_->IsProperty())) return;
      std::string error;
      try {
        // As with the setter above, a refusal without a message gets a stock one so that it is
        // still logged.
        if (!info_->Set(Owner(), value, error) && error.empty()) error = "the value was refused";
      } catch (const std::exception& e) {
        error = e.what();
      }
      if (!error.empty()) LogMemberFailure(source_, info_, "SetValue", error);
      return;
    }
  }
  throw std::out_of_range(
      fmt::format("GSContainer: unknown kind {}", static_cast<std::int32_t>(type_)));
}

std::string GSContainer::ToString() const {
  return fmt::format("{0}: {1}, {2}: {3}, {4}: {5}", "Source", TextOf(source_), "Token",
                     token_.value_or(std::string()), "Info", TextOf(info_));
}
