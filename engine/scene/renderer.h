// Renderers and lights as scene data: what the window front end draws. Headless runs keep
// the same values so that game code and scenarios can read and change them.
//
//   MeshRenderer         a primitive ("box", "sphere", "capsule", "cylinder", "plane") or
//                        a named model, with its materials
//   SkinnedMeshRenderer  an animated model, with its materials
//   Light                colour, intensity and type
//
// Both renderers derive from Renderer, so "every renderer of an object" is
// get_components<Renderer>(). Switching a renderer off (set_enabled) hides it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/color.h"

namespace kx {

// A texture name is a sprite's picture or content/textures/<name>.png ("ground", "brick",
// ...). With `tiling` above 0 the texture is laid on in world space, repeating every
// `tiling` units along the axes across each face (so a stretched box keeps its bricks
// brick-sized); at 0 it follows the mesh's own texture coordinates.
struct Material {
  Color color = Color::white();
  std::string main_texture;  // a texture name; empty for none
  float tiling = 0;          // units per repeat of a world-space texture; 0 for the mesh's own
  bool operator==(const Material&) const = default;
};

class Renderer : public Component {
 public:
  std::vector<Material> materials;
  // Whether it casts the sun's shadow (when opaque); off for what only receives shadows,
  // such as the ground, which spares drawing it into the shadow map.
  bool cast_shadows = true;
  // The first material, made when there is none (so a tint always has somewhere to go).
  Material& material();
};

class MeshRenderer : public Renderer {
 public:
  std::string mesh = "box";
  // Whether `mesh` names one of the built-in primitives rather than a model.
  bool is_primitive() const;
  static bool is_primitive_name(std::string_view name);
};

class SkinnedMeshRenderer : public Renderer {
 public:
  std::string model;
};

enum class LightType { Directional, Point, Spot };

class Light : public Component {
 public:
  // The first directional light that casts shadows is the sun: it casts the scene's
  // shadows and the sky (Camera::skybox) draws its disc where it shines from.
  Color color = Color::white();
  float intensity = 1;
  LightType type = LightType::Directional;
  float range = 10;       // point and spot lights, in units
  float spot_angle = 30;  // spot lights, degrees across the cone
  bool shadows = false;   // directional lights: casts shadows
};

}  // namespace kx
