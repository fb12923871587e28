/*
 * Validates the table of types and token paths by walking each path through reflection, member by
 * member, until it ends on text. The constructor checks its own pairs first and then the marked
 * static members of the game's types; both routes end in CheckToken. The first failure throws
 * TranslatorConfigError, so a constructed object has passed every check.
 */
#include "translation/translator_config.h"

#include <algorithm>

#include <fmt/format.h>

#include "translation/gs_container.h"
#include "translation/white_space.h"

namespace translation {

// "a..b" gives "a", "" and "b", and an empty path gives one empty segment, so the result is never
// empty. The segments are views into `path` and must not outlive its characters.
std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = path.find('.', start);
    if (dot == std::string_view::npos) {
      segments.push_back(path.substr(start));
      return segments;
    }
    segments.push_back(path.substr(start, dot - start));
    start = dot + 1;
  }
}

}  // namespace translation

namespace {

[[noreturn]] void Fail(std::string message) {
  throw TranslatorConfigError(std::move(message));
}

}  // namespace

TranslatorConfig::TranslatorConfig(std::vector<Pair> type2TokenPath)
    : type2TokenPath_(std::move(type2TokenPath)) {
  Check();
}

void TranslatorConfig::Check() const {
  CheckMember(type2TokenPath_);
  CheckAttribute();
}

void TranslatorConfig::CheckMember(const std::vector<Pair>& pairs) {
  for (const auto& [type, path] : pairs)
    CheckToken(type, path);
}

void TranslatorConfig::CheckAttribute() {
  CheckAttribute(platform::TypeRegistry::GameTypes());
}

void TranslatorConfig::CheckAttribute(const std::vector<const platform::TypeInfo*>& types) {
  for (const platform::TypeInfo* type : types) {
    for (const platform::MemberInfo* member : type->StaticMembers()) {
      const std::optional<TranslateAttribute> marker = TranslateAttribute::Of(*member);
      if (!marker) continue;
      if (member->IsField()) {
        if (member->IsConstant()) Fail(fmt::format("不可读写的field :{}", member->ToString()));
      } else if (member->IsProperty()) {
        if (!member->CanRead() || !member->CanWrite())
          Fail(fmt::format("不可读写的property :{}", member->ToString()));
      } else {
        Fail(fmt::format("不合规范的使用 :{}", member->ToString()));
      }
      // A marker without a path counts as an empty path, so its member must itself be text.
      CheckToken(member->ValueType(), marker->TokenPath().value_or(std::string()));
    }
  }
}

void TranslatorConfig::CheckToken(const platform::TypeInfo* type, std::string_view tokenPath) {
  if (!type) Fail("非法参数");
  if (translation::IsBlank(tokenPath)) {
    if (type->IsText()) return;
    Fail("非法类型");
  }
  const std::vector<std::string_view> segments = translation::SplitPath(tokenPath);
  // Catches the empty segments SplitPath keeps for a leading, trailing or doubled dot, before any
  // member is looked up.
  if (std::any_of(segments.begin(), segments.end(), translation::IsBlank))
    Fail(fmt::format("非法路径:{}", tokenPath));

  // For "items.[Iter].name" with an array, `current` goes from the starting type to the type of
  // items, then to its element type, then to the type of name, which must be text.
  const platform::TypeInfo* current = type;
  for (std::string_view segment : segments) {
    // The marker is tested before FindMember, so it is never looked up as a member name.
    if (segment == kIterToken) {
      if (current->IsArray()) {
        current = current->ElementType();
        if (!current) Fail("错误的数组类型");
      } else if (current->IsGeneric()) {
        current = current->TypeArguments().front();
      } else {
        Fail("不支持多个类型");
      }
      continue;
    }
    const platform::MemberInfo* member = current->FindMember(segment);
    if (!member) {
      Fail(fmt::format("{} has no field or property \"{}\" (path \"{}\")", current->Name(), segment,
                       tokenPath));
    }
    if (member->IsProperty()) {
      if (!member->CanRead() || !member->CanWrite()) Fail("不可读写的property");
    } else if (member->IsField()) {
      if (member->IsConstant()) Fail("不可读写的field");
    } else {
      Fail(fmt::format("不合规范的使用 :{}", member->ToString()));
    }
    current = member->ValueType();
    if (!current) Fail(fmt::format("不合规范的 {}", tokenPath));
  }
  if (!current->IsText()) Fail(fmt::format("不合规范的 {}", tokenPath));
}
