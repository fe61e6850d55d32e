// Assets: named resources (sprites, sound clips, animator graphs, ...) that scene fields
// refer to by name. Each asset kind keeps its own catalogue, filled by its module.
//
//   struct Sprite : kx::Asset { static constexpr const char* kKind = "sprite";
//                               static const Sprite* find(std::string_view name); ... };
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace kx {

struct Asset {
  std::string name;
  virtual ~Asset() = default;
};

// A catalogue of assets of one kind, loaded on first use by `loader`.
template <class T>
class Catalogue {
 public:
  static Catalogue& get() {
    static Catalogue c;
    return c;
  }
  const T* find(std::string_view name) {
    ensure_loaded();
    auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second.get();
  }
  T& add(std::unique_ptr<T> a) {
    auto& slot = items_[a->name];
    slot = std::move(a);
    return *slot;
  }
  void set_loader(std::function<void(Catalogue&)> l) {
    loader_ = std::move(l);
    loaded_ = false;
  }
  const std::map<std::string, std::unique_ptr<T>, std::less<>>& items() {
    ensure_loaded();
    return items_;
  }

 private:
  void ensure_loaded() {
    if (!loaded_ && loader_) {
      loaded_ = true;
      loader_(*this);
    }
  }
  std::map<std::string, std::unique_ptr<T>, std::less<>> items_;
  std::function<void(Catalogue&)> loader_;
  bool loaded_ = false;
};

// The content folder: KX_CONTENT_DIR in the environment, else the source tree's content/.
const std::string& content_dir();
// Points content_dir() elsewhere (tests with content of their own). Catalogues already
// loaded keep what they hold.
void set_content_dir(std::string dir);

}  // namespace kx
