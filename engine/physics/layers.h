// Layers as the physics queries see them. The names come from content/project.json
// ({"layers": [32 names, "" for unused], "tags": [...]}); the lookups themselves live in
// engine/core/layers.h and are repeated here for readers of the physics module:
//
//   int  kx::layer_index("Guns")            -> 8, or -1 for an unknown name
//   const std::string& kx::layer_name(8)    -> "Guns", "" for an unnamed layer
//   int  kx::layer_mask({"Guns", "Enemy"})  -> bit i set for every named layer i
//
// A query's layer mask selects colliders whose object's layer bit is set.
#pragma once
#include <string_view>

#include "engine/core/layers.h"

namespace kx {

// Every layer.
inline constexpr int kAllLayers = ~0;
// Layer 2, "Ignore Raycast", is left out of queries that do not give a mask.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int kDefaultQueryLayers = ~(1 << kIgnoreRaycastLayer);

// The hook the scene loader calls for "layer": "<name>". Returns the layer index, or -1
// when no layer has that name (the loader reports it with the file and pointer).
int layer_from_name(std::string_view name);

}  // namespace kx
