/*
 * Turns a scene or template name into a checked plan read from the data folder, and wraps that
 * plan in a builder that creates objects only when it is called. By-name requests meet in one load
 * routine, which looks in a cache, reads the file and hands the text to the checker. The checker
 * calls back into the same routine for templates, so loading recurses through nested templates
 * while sharing one error list. Plans enter the cache only after passing, so a failed file is read
 * again on the next separate request.
 */
#include "platform/scene/scene_loader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/reflect/registration.h"
#include "platform/scene/scene_plan.h"

namespace platform {

using scene_detail::FilePlan;

// Returns a pointer into `fields`, so it lasts only until that vector changes or is destroyed.
const Value* SceneDataComponent::Field(std::string_view field) const {
  for (const auto& [m, v] : fields) {
    if (m->Name() == field) return &v;
  }
  return nullptr;
}

namespace {

// A function-local static is built on first use, so registration from a static object in another
// source file works whatever the initialization order.
std::vector<std::pair<std::string, AuthoringCheck>>& Checks() {
  static std::vector<std::pair<std::string, AuthoringCheck>> checks;
  return checks;
}

// Scene and template names are file names inside the data folder, never paths: a name
// from a script or a level event cannot reach files outside it.
bool IsPlainName(std::string_view name) {
  // Refusing a leading dot rules out "." and ".."; the character list below leaves out slashes,
  // backslashes and colons.
  if (name.empty() || name.front() == '.' || name.size() > 128) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ' ' || c == '.';
  });
}

// 64 * 2^20 = 67108864 bytes; a file of exactly this size is still accepted.
constexpr std::uintmax_t kMaxFileSize = 64u << 20;

bool ReadFile(const std::filesystem::path& path, std::string& text, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "no such file";
    return false;
  }
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileSize) {
    error = ec ? "cannot be read" : "is larger than 64 MiB";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return false;
  }
  text.resize(static_cast<std::size_t>(size));
  in.read(text.data(), static_cast<std::streamsize>(size));
  // A file that shrank after its size was taken gives fewer bytes; cutting to the count read keeps
  // padding NULs out of the text. Reaching the end early does not set badbit, so the shorter text
  // goes on to the checker.
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) {
    error = "cannot be read";
    return false;
  }
  return true;
}

}  // namespace

void AuthoringChecks::Add(std::string name, AuthoringCheck check) {
  Checks().emplace_back(std::move(name), std::move(check));
}

const std::vector<std::pair<std::string, AuthoringCheck>>& AuthoringChecks::All() {
  return Checks();
}

struct SceneLoader::Impl final : scene_detail::TemplateProvider {
  std::filesystem::path dir;
  std::unordered_map<std::string, std::shared_ptr<const FilePlan>> scenes;
  std::unordered_map<std::string, std::shared_ptr<const FilePlan>> templates;
  std::vector<std::string> inProgress;     // templates being checked, outermost first
  std::unordered_set<std::string> failed;  // templates already reported in this check
  // Raised around each CheckFile call. While a scene's template A instantiates B, checking B has
  // `open` at 3 and Level() at 2.
  int open = 0;                            // files being checked: the outermost and those it uses

  std::shared_ptr<const FilePlan> Template(const std::string& name,
                                           std::vector<std::string>& errors) override {
    return Load(true, name, errors);
  }
  [[nodiscard]] int Level() const override { return open - 1; }

  std::shared_ptr<const FilePlan> Load(bool isTemplate, const std::string& name,
                                       std::vector<std::string>& errors) {
    // Only an outermost request starts a new set; a nested one must keep it, or a broken template
    // used twice would be reported twice.
    if (open == 0) failed.clear();
    const std::string folder = isTemplate ? "templates" : "scenes";
    const std::string label = fmt::format("{}/{}.json", folder, name);
    if (!IsPlainName(name)) {
      errors.push_back(fmt::format("{} name \"{}\" is not a plain file name",
                                   isTemplate ? "template" : "scene", name));
      return nullptr;
    }
    auto& cache = isTemplate ? templates : scenes;
    // Looking here before the cycle test is sound because a template still being checked is not in
    // the cache yet.
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    if (isTemplate) {
      // If A uses B and B uses A, `inProgress` holds A, B when A is asked for again, and the line
      // reads "A -> B -> A". Without this test the loading would recurse without end.
      if (std::find(inProgress.begin(), inProgress.end(), name) != inProgress.end()) {
        std::string chain;
        for (const auto& t : inProgress)
          chain += t + " -> ";
        errors.push_back(fmt::format("{}: template cycle: {}{}", label, chain, name));
        return nullptr;
      }
      if (failed.contains(name)) return nullptr;  // its lines are already in `errors`
    }
    std::string text;
    std::string why;
    if (!ReadFile(dir / folder / (name + ".json"), text, why)) {
      errors.push_back(fmt::format("{}: {}", label, why));
      if (isTemplate) failed.insert(name);
      return nullptr;
    }
    if (isTemplate) inProgress.push_back(name);
    ++open;
    auto plan = scene_detail::CheckFile(name, label, text, isTemplate, *this, errors);
    --open;
    if (isTemplate) inProgress.pop_back();
    if (!plan) {
      if (isTemplate) failed.insert(name);
      return nullptr;
    }
    // The nested loads may have added to this same map, so the plan is inserted afresh instead of
    // through an iterator kept from the lookup above.
    cache.emplace(name, plan);
    return plan;
  }
};

SceneLoader::SceneLoader(std::filesystem::path dataDir)
    : dataDir_(std::move(dataDir)), impl_(std::make_unique<Impl>()) {
  impl_->dir = dataDir_;
}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
SceneLoader::~SceneLoader() = default;

namespace {

ObjectBuilder BuilderFor(std::shared_ptr<const FilePlan> plan) {
  // The builder shares ownership of the plan, so it still works after ClearCache or after the
  // loader is gone.
  return [plan = std::move(plan)](Scene& scene, Object* parent) {
    scene_detail::Build(*plan, scene, parent);
  };
}

void LogErrors(const std::vector<std::string>& errors, std::string_view what) {
  for (const auto& e : errors)
    Log::Error(e);
  Log::Error(fmt::format("{}: {} error{}", what, errors.size(), errors.size() == 1 ? "" : "s"));
}

}  // namespace

ObjectBuilder SceneLoader::PrepareScene(std::string_view name) {
  std::vector<std::string> errors;
  auto plan = impl_->Load(false, std::string(name), errors);
  if (!plan) {
    LogErrors(errors, fmt::format("Scene \"{}\" was not loaded", name));
    return {};
  }
  return BuilderFor(std::move(plan));
}

ObjectBuilder SceneLoader::PrepareTemplate(std::string_view name) {
  std::vector<std::string> errors;
  auto plan = impl_->Load(true, std::string(name), errors);
  if (!plan) {
    LogErrors(errors, fmt::format("Template \"{}\" was not instantiated", name));
    return {};
  }
  return BuilderFor(std::move(plan));
}

std::shared_ptr<const SceneData> SceneLoader::SceneContent(std::string_view name,
                                                           std::vector<std::string>& errors) {
  auto plan = impl_->Load(false, std::string(name), errors);
  if (!plan) return nullptr;
  auto data = std::make_shared<SceneData>();
  data->name = plan->name;
  data->file = plan->file;
  // The empty prefix makes object paths start at the scene's own roots.
  scene_detail::Describe(*plan, "", *data);
  return data;
}

std::vector<std::string> SceneLoader::CheckScene(std::string_view name) {
  std::vector<std::string> errors;
  auto data = SceneContent(name, errors);
  // Authoring checks need a valid plan, so they are skipped when the file itself has errors.
  if (!data) return errors;
  for (const auto& [checkName, check] : AuthoringChecks::All()) {
    (void)checkName;
    check(*data, errors);
  }
  return errors;
}

std::vector<std::string> SceneLoader::CheckTemplate(std::string_view name) {
  std::vector<std::string> errors;
  impl_->Load(true, std::string(name), errors);
  return errors;
}

ObjectBuilder SceneLoader::PrepareText(std::string file, std::string_view text,
                                       std::vector<std::string>& errors) {
  // Load is bypassed here, so its bookkeeping is repeated: with `open` left at 0, each template
  // request would count as outermost and clear `failed`. The resulting plan is not cached, though
  // the templates it uses are.
  impl_->failed.clear();
  ++impl_->open;
  auto plan = scene_detail::CheckFile(file, file, text, false, *impl_, errors);
  --impl_->open;
  if (!plan) return {};
  return BuilderFor(std::move(plan));
}

std::vector<std::string> SceneLoader::SceneNames() const {
  return platform::FileStems(dataDir_ / "scenes", ".json");
}

// Tells only that the file is present; preparing the template may still fail.
bool SceneLoader::HasTemplate(std::string_view name) {
  const std::vector<std::string> names = TemplateNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::string> SceneLoader::TemplateNames() const {
  return platform::FileStems(dataDir_ / "templates", ".json");
}

void SceneLoader::ClearCache() {
  // Both maps go together, since a cached scene plan holds its template plans and would keep
  // building from the old ones.
  impl_->scenes.clear();
  impl_->templates.clear();
}

}  // namespace platform
