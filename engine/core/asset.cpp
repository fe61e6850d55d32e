/*
 * Holds the content folder path in one static string, worked out on first use and replaced by
 * set_content_dir().
 */
#include "engine/core/asset.h"

#include <cstdlib>

namespace kx {

static std::string& content_dir_slot() {
  static std::string dir = [] {
    // An empty variable counts as unset and falls through to the built-in folder.
    if (const char* env = std::getenv("KX_CONTENT_DIR"); env && *env) return std::string(env);
#ifdef KX_SOURCE_DIR
    return std::string(KX_SOURCE_DIR) + "/content";
#else
    return std::string("content");
#endif
  }();
  return dir;
}

const std::string& content_dir() {
  return content_dir_slot();
}
void set_content_dir(std::string dir) {
  content_dir_slot() = std::move(dir);
}

}  // namespace kx
