// Meshes the window front end draws: the built-in primitives and a few composed models,
// built on the CPU (so headless code and tests can inspect them) and uploaded by the GL
// renderer.
//
// Primitive sizes, in units, centred on the object's origin:
//   box       1 x 1 x 1
//   sphere    diameter 1
//   capsule   height 2 along Y, radius 0.5
//   cylinder  height 2 along Y, diameter 1
//   plane     10 x 10 on the X-Z plane, facing +Y
//
// Models are recognised by words in their name, in any case ("AISoldier", "Chopper_01"):
//   soldier    soldier, character, player, enemy, gunman, man      (1.8 tall, feet at 0)
//   gun        gun, rifle, sniper, pistol, bazooka, weapon, vulcan (1 long along +Z)
//   helicopter heli, chopper                                      (about 8 long)
//   vehicle    truck, car, vehicle, tank, panzer, jeep            (about 4.5 long)
// Any other name draws as a box. Each model faces +Z with +Y up. Triangles wind
// clockwise seen from outside in this left-handed frame.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rotation.h"
#include "engine/math/vector.h"

namespace kx {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
  Color color = Color::white();  // multiplies the material colour (parts of models)
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // triangles
  Vec3 bounds_min, bounds_max;

  // Appends `part` moved by position, rotation and scale, tinted by `tint`.
  void append(const MeshData& part, Vec3 position, Quat rotation, Vec3 scale, Color tint = Color::white());
  void compute_bounds();
};

MeshData make_box();
MeshData make_sphere(int rings = 12, int segments = 18);
MeshData make_cylinder(int segments = 18);
MeshData make_capsule(int rings = 6, int segments = 18);
MeshData make_plane();

enum class ModelKind { Box, Soldier, Gun, Helicopter, Vehicle };
// The model a name stands for (see the list above).
ModelKind model_kind(std::string_view name);
// A primitive by name ("box" ... "plane"), else the model the name stands for.
MeshData make_mesh(std::string_view name);

}  // namespace kx
