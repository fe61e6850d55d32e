#include "engine/core/asset.h"

#include <cstdlib>

namespace kx {

const std::string& content_dir() {
  static const std::string dir = [] {
    if (const char* env = std::getenv("KX_CONTENT_DIR"); env && *env) return std::string(env);
#ifdef KX_SOURCE_DIR
    return std::string(KX_SOURCE_DIR) + "/content";
#else
    return std::string("content");
#endif
  }();
  return dir;
}

}  // namespace kx
