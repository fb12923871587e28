#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

// A list of handlers raised together, with delegate rules:
// - adding the same handler twice makes it run twice;
// - Remove takes out one occurrence, the last one added;
// - raising an empty callback does nothing;
// - adding or removing during a raise does not change the raise in progress.
// Handlers are identified by (object, member function): Add(this, &T::OnFire) and
// Remove(this, &T::OnFire) name the same handler. Free handlers added with a key
// are removed with the same key.
template <class... Args>
class Multicast {
 public:
  Multicast() = default;
  Multicast(const Multicast&) = delete;
  Multicast& operator=(const Multicast&) = delete;

  template <class T, class R, class... P>
  void Add(T* object, R (T::*method)(P...)) {
    Append(MakeKey(object, method), [object, method](Args... args) { (object->*method)(args...); });
  }
  template <class T, class R, class... P>
  void Remove(T* object, R (T::*method)(P...)) {
    Erase(MakeKey(object, method));
  }

  // A handler identified by `key` (any pointer the caller owns, usually `this`).
  void Add(const void* key, std::function<void(Args...)> handler) {
    Key k{};
    k.object = key;
    Append(k, std::move(handler));
  }
  void Remove(const void* key) {
    Key k{};
    k.object = key;
    Erase(k);
  }

  void Clear() { handlers_.reset(); }
  [[nodiscard]] bool Empty() const { return !handlers_ || handlers_->empty(); }
  [[nodiscard]] int Count() const { return handlers_ ? static_cast<int>(handlers_->size()) : 0; }

  void Invoke(Args... args) const {
    if (Empty()) return;
    // Holding the list keeps it as it was at the start of the raise: changes made by a
    // handler copy the list instead of modifying this one.
    const std::shared_ptr<const List> list = handlers_;
    for (const auto& entry : *list)
      entry.handler(args...);
  }

 private:
  struct Key {
    const void* object = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> method{};
    bool operator==(const Key& other) const {
      return object == other.object && method == other.method;
    }
  };
  struct Entry {
    Key key;
    std::function<void(Args...)> handler;
  };
  using List = std::vector<Entry>;

  template <class T, class M>
  static Key MakeKey(T* object, M method) {
    static_assert(sizeof(M) <= sizeof(Key::method), "unexpected member function pointer size");
    Key k{};
    k.object = object;
    std::memcpy(k.method.data(), &method, sizeof(M));
    return k;
  }

  void Append(const Key& key, std::function<void(Args...)> handler) {
    auto next = handlers_ ? std::make_shared<List>(*handlers_) : std::make_shared<List>();
    next->push_back(Entry{key, std::move(handler)});
    handlers_ = std::move(next);
  }

  void Erase(const Key& key) {
    if (!handlers_) return;
    for (auto i = handlers_->size(); i-- > 0;) {
      if ((*handlers_)[i].key == key) {
        auto next = std::make_shared<List>(*handlers_);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        handlers_ = std::move(next);
        return;
      }
    }
  }

  std::shared_ptr<const List> handlers_;
};

}  // namespace platform
