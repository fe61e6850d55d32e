#include "engine/core/layers.h"

#include <array>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/asset.h"
#include "engine/core/log.h"

namespace kx {

namespace {
const std::array<std::string, 32>& names() {
  static const std::array<std::string, 32> n = [] {
    std::array<std::string, 32> out;
    out[0] = "Default";
    out[1] = "TransparentFX";
    out[2] = "Ignore Raycast";
    out[4] = "Water";
    out[5] = "UI";
    std::ifstream f(content_dir() + "/project.json");
    if (!f) return out;
    nlohmann::json j = nlohmann::json::parse(f, nullptr, false);
    if (j.is_discarded() || !j.contains("layers") || !j["layers"].is_array()) {
      log_error(content_dir() + "/project.json: expected an object with a \"layers\" array");
      return out;
    }
    auto& layers = j["layers"];
    for (size_t i = 0; i < layers.size() && i < 32; ++i)
      if (layers[i].is_string()) out[i] = layers[i].get<std::string>();
    return out;
  }();
  return n;
}
}  // namespace

int layer_index(std::string_view name) {
  if (name.empty()) return -1;
  auto& n = names();
  for (int i = 0; i < 32; ++i)
    if (n[static_cast<size_t>(i)] == name) return i;
  return -1;
}

const std::string& layer_name(int i) {
  static const std::string none;
  return i >= 0 && i < 32 ? names()[static_cast<size_t>(i)] : none;
}

int layer_mask(std::initializer_list<std::string_view> list) {
  int m = 0;
  for (auto n : list) {
    int i = layer_index(n);
    if (i < 0)
      log_error("layer_mask: no layer named \"" + std::string(n) + "\"");
    else
      m |= 1 << i;
  }
  return m;
}

}  // namespace kx
