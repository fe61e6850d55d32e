/*
 * Registers materials, renderers and lights under their scene names, and holds the little logic
 * they need: access to the first material and the primitive-name test.
 */
#include "engine/scene/renderer.h"

namespace kx {

KX_RECORD(Material) {
  t.field("color", &Material::color);
  t.field("mainTexture", &Material::main_texture);
  t.field("tiling", &Material::tiling);
}

KX_COMPONENT(Renderer) {
  t.field("castShadows", &Renderer::cast_shadows);
  t.field("materials", &Renderer::materials);
}

KX_COMPONENT(MeshRenderer) {
  t.base<Renderer>();
  t.field("mesh", &MeshRenderer::mesh);
}

KX_COMPONENT(SkinnedMeshRenderer) {
  t.base<Renderer>();
  t.field("model", &SkinnedMeshRenderer::model);
}

KX_ENUM(LightType, "Directional", "Point", "Spot");

KX_COMPONENT(Light) {
  t.field("color", &Light::color);
  t.field("intensity", &Light::intensity);
  t.field("type", &Light::type);
  t.field("range", &Light::range);
  t.field("spotAngle", &Light::spot_angle);
  t.field("shadows", &Light::shadows);
}

// Calling this on an empty list changes the scene data by adding a default material. The reference
// points into the vector, so adding materials later can invalidate it.
Material& Renderer::material() {
  if (materials.empty()) materials.emplace_back();
  return materials.front();
}

// The match is exact: "Box" is not a primitive name.
bool MeshRenderer::is_primitive_name(std::string_view name) {
  for (std::string_view p : {"box", "sphere", "capsule", "cylinder", "plane"})
    if (name == p) return true;
  return false;
}

bool MeshRenderer::is_primitive() const {
  return is_primitive_name(mesh);
}

}  // namespace kx
