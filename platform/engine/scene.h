/*
 * Ties a name and an engine to a set of root objects owned through unique_ptr, which Engine and
 * Object change directly as friends.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Engine;
class Object;

enum class LoadSceneMode { Single, Additive };

// A loaded scene: a name and the root objects it owns.
class Scene {
 public:
  Scene(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}
  // Defined out of line because destroying roots_ needs the complete Object type.
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] Engine& GetEngine() const { return *engine_; }
  [[nodiscard]] const std::vector<std::unique_ptr<Object>>& Roots() const { return roots_; }

 private:
  friend class Engine;
  friend class Object;
  Engine* engine_;
  std::string name_;
  std::vector<std::unique_ptr<Object>> roots_;
};

}  // namespace platform
