/*
 * Forwards the scene loader's layer names to the core lookup, unchanged.
 */
#include "engine/physics/layers.h"

namespace kx {

int layer_from_name(std::string_view name) {
  return layer_index(name);
}

}  // namespace kx
