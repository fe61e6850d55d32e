/*
 * Draws the scene's cameras with OpenGL, in order of depth, optionally into a smaller picture that
 * is then stretched over the window. For each camera it gathers lights, culls the meshes,
 * refreshes the shadow map, and then draws opaque meshes, sky, transparent meshes, and particles
 * and trails, in that order. Meshes, textures and shader variants are made on first use and cached
 * by name or variant. A second depth map keeps the casters that stand still, so that a frame
 * redraws only the others. The passes share GL state, so each relies on what the one before it
 * leaves bound or enabled.
 */
#include "engine/render/scene_renderer.h"

#include "engine/render/model_file.h"
#include "engine/render/particle_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <unordered_set>

#include <stb/stb_image.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/asset.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/camera.h"
#include "engine/scene/particles.h"
#include "engine/scene/renderer.h"
#include "engine/ui/sprite.h"

namespace kx {

namespace {

// The mesh shaders come in variants, by what a draw needs: TEXTURED (a material texture;
// without one the colour is used as it is, with no texture fetch), FOG (the camera's fog)
// and SHADOWED (the sun's shadow looked up). Most of a software rasteriser's time is in
// the fragment shader, so what a draw does not need is left out of it, not skipped by a
// branch. Each variant draws what the full shader would, to the bit.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_mvp;
uniform mat4 u_model;
uniform mat3 u_normal;
uniform vec4 u_color;
uniform vec3 u_ambient;
uniform int u_dir_count;
uniform vec3 u_dir_dir[2];
uniform vec3 u_dir_color[2];
uniform int u_point_count;
uniform vec3 u_point_pos[4];
uniform vec3 u_point_color[4];
uniform float u_point_range[4];
uniform float u_tiling;
uniform mat4 u_shadow_vp;
uniform vec3 u_eye;
out vec4 v_color;
#ifdef TEXTURED
out vec2 v_uv;
#endif
#ifdef SHADOWED
out vec3 v_sun;
out vec3 v_shadow;
#endif
#ifdef FOG
out float v_distance;
#endif
void main() {
  vec3 wp = (u_model * vec4(a_pos, 1.0)).xyz;
  vec3 n = normalize(u_normal * a_normal);
  vec4 base = u_color * a_color;
  vec3 light = u_ambient;
  vec3 sun = vec3(0.0);
  for (int i = 0; i < u_dir_count; ++i) {
    vec3 c = u_dir_color[i] * max(dot(n, u_dir_dir[i]), 0.0);
#ifdef SHADOWED
    // The shadowed sun is added in the fragment shader, where its shadow is known.
    if (i == 0) sun = c; else light += c;
#else
    light += c;
#endif
  }
  for (int i = 0; i < u_point_count; ++i) {
    vec3 d = u_point_pos[i] - wp;
    float dist = length(d);
    float att = clamp(1.0 - dist / u_point_range[i], 0.0, 1.0);
    light += u_point_color[i] * att * att * max(dot(n, d / max(dist, 1e-4)), 0.0);
  }
  v_color = vec4(light * base.rgb, base.a);
#ifdef TEXTURED
  if (u_tiling > 0.0) {
    // World-space texture coordinates on the plane the face mostly lies in.
    vec3 an = abs(n);
    vec2 p = (an.y >= an.x && an.y >= an.z) ? wp.xz : (an.x >= an.z ? wp.zy : wp.xy);
    v_uv = p / u_tiling;
  } else {
    v_uv = a_uv;
  }
#endif
#ifdef SHADOWED
  v_sun = sun * base.rgb;
  v_shadow = (u_shadow_vp * vec4(wp, 1.0)).xyz * 0.5 + 0.5;
#endif
#ifdef FOG
  v_distance = length(wp - u_eye);
#endif
  gl_Position = u_mvp * vec4(a_pos, 1.0);
}
)";

// Pairs with kMeshVertex and takes the same defines; neither has a version line, since
// mesh_program puts it in front. The factor 1.442695 is 1 / ln 2, which turns exp2 into exp(-k *
// k). A point outside the shadow map's square or beyond its depth counts as lit.
const char* kMeshFragment = R"(
in vec4 v_color;
#ifdef TEXTURED
in vec2 v_uv;
uniform sampler2D u_texture;
#endif
#ifdef SHADOWED
in vec3 v_sun;
in vec3 v_shadow;
uniform sampler2DShadow u_shadow_map;
#endif
#ifdef FOG
in float v_distance;
uniform vec4 u_fog;  // colour, and the exponential-squared density
#endif
out vec4 o_color;
void main() {
#ifdef TEXTURED
  vec4 tex = texture(u_texture, v_uv);
#else
  vec4 tex = vec4(1.0);
#endif
#ifdef SHADOWED
  float lit = 1.0;
  if (v_shadow.x > 0.0 && v_shadow.x < 1.0 && v_shadow.y > 0.0 && v_shadow.y < 1.0 && v_shadow.z < 1.0)
    lit = texture(u_shadow_map, v_shadow);
  vec3 c = tex.rgb * (v_color.rgb + v_sun * lit);
#else
  vec3 c = tex.rgb * v_color.rgb;
#endif
#ifdef FOG
  float k = v_distance * u_fog.a;
  float f = 1.0 - exp2(-1.442695 * k * k);
  c = mix(c, u_fog.rgb, f);
#endif
  o_color = vec4(c, v_color.a * tex.a);
}
)";

// Only positions are needed here, so the pass draws from the same vertex arrays as the meshes and
// leaves their other attributes unread.
const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
uniform mat4 u_mvp;
void main() { gl_Position = u_mvp * vec4(a_pos, 1.0); }
)";

// Empty because the depth is written without it and the framebuffer has no colour attachment.
const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// The sky: a full-screen triangle at the far plane, drawn after the opaque meshes so that
// only the pixels they leave open run it. The view direction is interpolated from the
// corners (it is linear across the screen) and looks itself up in the sky dome picture
// without trigonometry; the sun's disc and glow are added.
const char* kSkyVertex = R"(#version 330 core
uniform mat4 u_inv_vp;  // from clip space to world directions (the camera at the origin)
out vec3 v_dir;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vec4 w = u_inv_vp * vec4(p, 1.0, 1.0);
  v_dir = w.xyz / w.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec3 v_dir;
uniform sampler2D u_sky;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec4 u_fog;
out vec4 o_color;
void main() {
  vec3 d = normalize(v_dir);
  // The dome seen from below, projected from the nadir: the zenith in the middle of the
  // picture, the horizon on its inscribed circle; below the horizon, the horizon's edge.
  vec2 flat_dir = d.y >= 0.0 ? d.xz / (1.0 + d.y) : normalize(d.xz + vec2(1e-6, 0.0));
  vec3 c = textureLod(u_sky, flat_dir * 0.5 + 0.5, 0.0).rgb;
  float s = max(dot(d, u_sun_dir), 0.0);
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s32 = s8 * s8 * s8 * s8;
  c += u_sun_color * (smoothstep(0.99945, 0.9997, s) * 4.0 + s32 * s8 * 0.25 + s4 * s2 * 0.08);
  // The horizon fades into the fog, so that far ground and sky meet without a line.
  if (u_fog.a > 0.0) c = mix(c, u_fog.rgb, clamp(1.0 - abs(d.y) * 6.0, 0.0, 1.0) * 0.8);
  o_color = vec4(c, 1.0);
}
)";

// The positions arrive in world space, already turned to the camera on the CPU, so there is no
// model matrix.
const char* kEffectVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_vp;
out vec4 v_color;
out vec2 v_uv;
void main() {
  v_color = a_color;
  v_uv = a_uv;
  gl_Position = u_vp * vec4(a_pos, 1.0);
}
)";

const char* kEffectFragment = R"(#version 330 core
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = v_color * texture(u_texture, v_uv); }
)";

// Nine floats without padding: position, colour, texture coordinates. The constructor's attribute
// offsets of 0, 3 and 7 floats depend on this order.
struct EffectVertex {
  float x, y, z, r, g, b, a, u, v;
};

// A soft round spot: the picture of every particle.
std::vector<unsigned char> soft_spot(int n) {
  // The fill leaves the colour white throughout; the loop below writes only the alpha byte, so the
  // vertex colour alone tints a particle.
  std::vector<unsigned char> px(static_cast<size_t>(n) * n * 4, 255);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Pixel centres mapped to -1..1: with n = 32, column 0 gives -0.96875 and column 31 gives
      // 0.96875, so the spot is symmetric.
      float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(n) * 2 - 1;
      float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(n) * 2 - 1;
      float r = std::sqrt(dx * dx + dy * dy);
      // The corners lie farther than 1 from the centre; the clamp makes them fully transparent
      // instead of negative.
      float a = std::clamp(1 - r, 0.0f, 1.0f);
      // A smoothstep of the falloff, flat at the centre and at the rim: halfway out, a = 0.5 gives
      // 0.25 * 2 = 0.5, stored as 127.
      px[(static_cast<size_t>(y) * n + x) * 4 + 3] = static_cast<unsigned char>(a * a * (3 - 2 * a) * 255);
    }
  return px;
}

glm::vec3 to_glm(Vec3 v) {
  return {v.x, v.y, v.z};
}

// The world matrix of a transform: translation, rotation, then the accumulated scale.
glm::mat4 world_matrix(const Transform& t) {
  Quat q = t.rotation();
  Vec3 s = t.lossy_scale();
  // The scaled axes become the matrix's columns. A negative scale keeps its sign here, which is
  // how draw_item can tell a mirrored model by its determinant.
  Vec3 x = q * Vec3{s.x, 0, 0}, y = q * Vec3{0, s.y, 0}, z = q * Vec3{0, 0, s.z};
  Vec3 p = t.position();
  return glm::mat4(x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, p.x, p.y, p.z, 1);
}

bool drawable(const Component& c) {
  return c.is_active_and_enabled();
}

}  // namespace

namespace {

// A square depth texture of `size` texels with `filter`, left bound, and a framebuffer that
// draws into it alone; false when the driver cannot draw into it.
bool make_depth_target(GLuint& texture, GLuint& framebuffer, int size, GLint filter) {
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
  // With no colour attachment the draw and read buffers must be off, or the framebuffer may be
  // reported incomplete.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

// Needs a current GL context, as do the other methods that draw or load. Uniform locations are
// looked up once here and reused for every frame.
SceneRenderer::SceneRenderer() {
  // The full variant at once, so that a shader that does not compile is known at the start.
  mesh_program(kMeshTextured | kMeshFog | kMeshShadowed);
  sky_program_ = gl::make_program(kSkyVertex, kSkyFragment, "sky");
  auto sky_loc = [&](const char* n) { return glGetUniformLocation(sky_program_, n); };
  u_sky_ = {sky_loc("u_inv_vp"), sky_loc("u_sky"), sky_loc("u_sun_dir"), sky_loc("u_sun_color"),
            sky_loc("u_fog")};
  depth_program_ = gl::make_program(kDepthVertex, kDepthFragment, "shadow map");
  u_depth_mvp_ = glGetUniformLocation(depth_program_, "u_mvp");
  effect_program_ = gl::make_program(kEffectVertex, kEffectFragment, "particles and trails");
  u_effect_vp_ = glGetUniformLocation(effect_program_, "u_vp");
  u_effect_texture_ = glGetUniformLocation(effect_program_, "u_texture");
  glGenVertexArrays(1, &effect_vao_);
  glGenBuffers(1, &effect_vbo_);
  // The vertex array remembers the attribute layout and its buffer, so drawing effects later takes
  // only this binding and fresh buffer data.
  glBindVertexArray(effect_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, effect_vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                        reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                        reinterpret_cast<void*>(7 * sizeof(float)));
  // Has no attributes, as the sky's corners come from gl_VertexID, but the core profile refuses to
  // draw without a vertex array bound.
  glGenVertexArrays(1, &sky_vao_);
  glBindVertexArray(0);
  const unsigned char white[4] = {255, 255, 255, 255};
  // Stands for an empty texture name and for a texture that could not be loaded; draw_item
  // compares against this handle to choose the variant without a texture fetch.
  white_ = gl::make_texture(1, 1, white);
  constexpr int kSpot = 32;
  soft_ = gl::make_texture(kSpot, kSpot, soft_spot(kSpot).data());

  // The shadow map: depth only, compared in the lookup (with bilinear filtering of the
  // comparison where the driver offers it: softer edges for free).
  if (!make_depth_target(shadow_map_, shadow_fbo_, kShadowMapSize, GL_LINEAR)) {
    log_warning("window: no shadow map framebuffer; the scene is drawn without shadows");
    // draw_camera then skips the shadow pass and picks mesh variants without the shadow lookup.
    shadows_on_ = false;
  }
  // These act on shadow_map_, which make_depth_target left bound, so they must come before the
  // next target is made. The comparison mode is what lets the shader read the map through
  // sampler2DShadow.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  // The still casters' map: the same depth format, copied into the shadow map each frame.
  if (!make_depth_target(still_map_, still_fbo_, kShadowMapSize, GL_NEAREST)) {
    glDeleteFramebuffers(1, &still_fbo_);
    // A zero here is the flag that turns the cache of still casters off throughout draw_camera.
    still_fbo_ = 0;  // every caster is drawn every frame
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint extensions = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
  // The core profile lists extensions one at a time by index, and the loop stops at the first
  // match. The result chooses between a texel copy and a blit in the shadow pass.
  for (GLint i = 0; i < extensions && !copy_image_; ++i) {
    const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    copy_image_ = name && std::string_view(name) == "GL_ARB_copy_image";
  }
}

// Releases GL objects, so the context they were made in must still be current.
SceneRenderer::~SceneRenderer() {
  for (auto& [n, m] : meshes_) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    glDeleteVertexArrays(1, &m.vao);
    // The far buffers exist only for models that were given a far look in mesh().
    if (m.far_vao) {
      glDeleteBuffers(1, &m.far_vbo);
      glDeleteBuffers(1, &m.far_ibo);
      glDeleteVertexArrays(1, &m.far_vao);
    }
  }
  // A failed texture is stored as 0, not as white_, so white_ is deleted just once, below.
  for (auto& [n, t] : textures_)
    if (t) glDeleteTextures(1, &t);
  glDeleteTextures(1, &white_);
  glDeleteTextures(1, &soft_);
  glDeleteTextures(1, &shadow_map_);
  glDeleteFramebuffers(1, &shadow_fbo_);
  glDeleteTextures(1, &still_map_);
  if (still_fbo_) glDeleteFramebuffers(1, &still_fbo_);
  if (target_fbo_) {
    glDeleteFramebuffers(1, &target_fbo_);
    glDeleteTextures(1, &target_color_);
    glDeleteRenderbuffers(1, &target_depth_);
  }
  glDeleteBuffers(1, &effect_vbo_);
  glDeleteVertexArrays(1, &effect_vao_);
  glDeleteVertexArrays(1, &sky_vao_);
  // Variants are compiled on demand, so some slots may still hold no program.
  for (const MeshProgram& p : mesh_programs_)
    if (p.program) glDeleteProgram(p.program);
  glDeleteProgram(effect_program_);
  glDeleteProgram(sky_program_);
  glDeleteProgram(depth_program_);
}

// Returns the program for a set of kMesh flags, which also serves as the index into
// mesh_programs_. It is compiled on first request, and a nonzero program marks the slot as done. A
// uniform that the variant lacks gets location -1, which GL ignores when it is set, so callers can
// set the full list for any variant.
SceneRenderer::MeshProgram& SceneRenderer::mesh_program(int variant) {
  MeshProgram& p = mesh_programs_[variant];
  if (p.program) return p;
  // The version directive has to come before everything else in the source, so the defines follow
  // it and the shared shader text comes last.
  std::string defines = "#version 330 core\n";
  if (variant & kMeshTextured) defines += "#define TEXTURED\n";
  if (variant & kMeshFog) defines += "#define FOG\n";
  if (variant & kMeshShadowed) defines += "#define SHADOWED\n";
  const std::string vertex = defines + kMeshVertex, fragment = defines + kMeshFragment;
  p.program = gl::make_program(vertex.c_str(), fragment.c_str(), "scene meshes");
  auto loc = [&](const char* n) { return glGetUniformLocation(p.program, n); };
  p.mvp = loc("u_mvp");
  p.model = loc("u_model");
  p.normal = loc("u_normal");
  p.color = loc("u_color");
  p.texture = loc("u_texture");
  p.ambient = loc("u_ambient");
  p.dir_count = loc("u_dir_count");
  p.dir_dir = loc("u_dir_dir");
  p.dir_color = loc("u_dir_color");
  p.point_count = loc("u_point_count");
  p.point_pos = loc("u_point_pos");
  p.point_color = loc("u_point_color");
  p.point_range = loc("u_point_range");
  p.tiling = loc("u_tiling");
  p.shadow_vp = loc("u_shadow_vp");
  p.shadow_map = loc("u_shadow_map");
  p.eye = loc("u_eye");
  p.fog = loc("u_fog");
  return p;
}

// Returns the uploaded mesh for a name, loading it on first use. draw_camera keeps pointers to the
// results while it asks for more names, so meshes_ must not move its entries when it grows.
const SceneRenderer::GpuMesh& SceneRenderer::mesh(const std::string& name) {
  auto it = meshes_.find(name);
  if (it != meshes_.end()) return it->second;
  MeshData data;
  // A composed model of the content folder first; a broken one is reported and drawn as a box.
  if (!MeshRenderer::is_primitive_name(name) && std::filesystem::exists(model_file_path(name))) {
    try {
      data = read_model_file(model_file_path(name));
    } catch (const std::exception& e) {
      log_error(std::string("model ") + name + ": " + e.what());
      // The box is cached under this name like any other mesh, so a broken file is logged once and
      // not read again on each frame.
      data = make_box();
    }
  } else {
    data = make_mesh(name);
  }
  GpuMesh g;
  upload(data, g.vao, g.vbo, g.ibo);
  g.count = static_cast<GLsizei>(data.indices.size());
  // A sphere around the bounds for culling: the middle of the box and half its diagonal. A unit
  // box gets a radius of about 0.866.
  g.centre = (data.bounds_min + data.bounds_max) * 0.5f;
  g.radius = (data.bounds_max - data.bounds_min).length() * 0.5f;
  // A composed or built-in model with more than kFarTriangles triangles also gets a box to stand
  // for it when small on screen; primitives do not. far_count presumably stays at its default
  // otherwise, and draws test it before using the far buffers.
  if (!MeshRenderer::is_primitive_name(name) && data.indices.size() > 3u * kFarTriangles) {
    MeshData far = far_look(data);
    upload(far, g.far_vao, g.far_vbo, g.far_ibo);
    g.far_count = static_cast<GLsizei>(far.indices.size());
  }
  return meshes_.emplace(name, g).first->second;
}

// Reduces a model to a single box that fills its bounds, in the model's mean colour, so that its
// tone stays about the same when the look is swapped.
MeshData SceneRenderer::far_look(const MeshData& model) {
  // Each triangle's colour weighs by its area.
  double r = 0, gr = 0, b = 0, a = 0, total = 0;
  for (size_t i = 0; i + 2 < model.indices.size(); i += 3) {
    const MeshVertex& v0 = model.vertices[model.indices[i]];
    const MeshVertex& v1 = model.vertices[model.indices[i + 1]];
    const MeshVertex& v2 = model.vertices[model.indices[i + 2]];
    // The cross product's length is twice the triangle's area; the factor cancels when the sums
    // are divided by total.
    const double area = cross(v1.position - v0.position, v2.position - v0.position).length();
    r += area * (v0.color.r + v1.color.r + v2.color.r) / 3;
    gr += area * (v0.color.g + v1.color.g + v2.color.g) / 3;
    b += area * (v0.color.b + v1.color.b + v2.color.b) / 3;
    a += area * (v0.color.a + v1.color.a + v2.color.a) / 3;
    total += area;
  }
  // With no triangles, or with none that has an area, the division would be by zero, so the box is
  // white.
  const Color mean = total > 0 ? Color{static_cast<float>(r / total), static_cast<float>(gr / total),
                                       static_cast<float>(b / total), static_cast<float>(a / total)}
                               : Color::white();
  MeshData out;
  // The box primitive is one unit wide and centred, so scaling it by the extents and moving it to
  // the middle fills the bounds exactly.
  out.append(make_box(), (model.bounds_min + model.bounds_max) * 0.5f, Quat::identity(),
             model.bounds_max - model.bounds_min, mean);
  out.compute_bounds();
  return out;
}

// Creates a vertex array with its two buffers, fills them, and hands the three names back; the
// caller owns them and the destructor deletes them. It serves the full mesh and its far look
// alike.
void SceneRenderer::upload(const MeshData& data, GLuint& vao, GLuint& vbo, GLuint& ibo) {
  GpuMesh g;
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ibo);
  vao = g.vao;
  vbo = g.vbo;
  ibo = g.ibo;
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  // The index buffer's binding is stored in the vertex array, so it has to be made while that
  // array is bound, and the array has to be unbound before another index buffer is.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  // Locations 0 to 3 follow the layout in kMeshVertex. A change to MeshVertex or to the shader's
  // inputs has to be matched here.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, color)));
  glBindVertexArray(0);
}

// Returns a usable handle whatever happens: the loaded texture, or the white texel for an empty
// name or a failed load.
GLuint SceneRenderer::texture(const std::string& name) {
  if (name.empty()) return white_;
  auto it = textures_.find(name);
  // A stored 0 records an earlier failure, so the file is not tried again.
  if (it != textures_.end()) return it->second ? it->second : white_;
  std::string path;
  // A sprite of this name that has a file wins, with its path taken from the content folder; any
  // other name is looked up as a PNG under textures.
  if (const Sprite* s = Sprite::find(name); s && !s->file.empty())
    path = content_dir() + "/" + s->file;
  else
    path = content_dir() + "/textures/" + name + ".png";
  GLuint t = 0;
  int w = 0, h = 0, ch = 0;
  // GL takes the first row as the bottom of the picture, image files as the top. The setting is
  // global to the library, so it is made again before each load.
  stbi_set_flip_vertically_on_load(1);
  if (std::filesystem::exists(path)) {
    if (unsigned char* px = stbi_load(path.c_str(), &w, &h, &ch, 4)) {
      t = gl::make_texture(w, h, px, true);
      glBindTexture(GL_TEXTURE_2D, t);
      // World-space tiling yields coordinates far outside 0..1, which must repeat, not stick to
      // the edge.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
      stbi_image_free(px);
    } else {
      log_warning("texture " + name + ": " + path + " cannot be decoded: " + stbi_failure_reason());
    }
  }
  // Stored on failure too, which is what the lookup above relies on.
  textures_[name] = t;
  return t ? t : white_;
}

// Runs once per frame, before any camera, so that all cameras see the same points. Trails are
// keyed by address, and dead owners are removed first; otherwise a new renderer at a reused
// address could inherit an old trail.
void SceneRenderer::update_trails(double now) {
  std::erase_if(trails_, [](const auto& kv) { return !kv.second.owner.get(); });
  for (TrailRenderer* tr : Engine::get().find_components<TrailRenderer>()) {
    Trail& t = trails_[tr];
    if (!t.owner.get()) t.owner = Handle<TrailRenderer>(tr);
    // A changed count means the trail was cleared since the last frame, and its recorded points
    // are dropped.
    if (t.clears != tr->clear_count()) {
      t.clears = tr->clear_count();
      t.points.clear();
    }
    // Expiry does not depend on emitting or being enabled, so a trail that has stopped still runs
    // out.
    std::erase_if(t.points, [&](const TrailPoint& p) { return now - p.time > tr->time; });
    Vec3 p = tr->transform().position();
    // A new point once the object has moved visibly: a still object adds none.
    if (tr->emitting && drawable(*tr) && (t.points.empty() || distance(t.points.back().position, p) > 0.05f))
      t.points.push_back({p, now});
  }
}

// Draws one frame into the window's framebuffer. now is in the same unit as a trail's time, as
// ages are compared with it. Trails are updated first, then the cameras draw from lowest to
// highest depth, later ones over earlier ones.
void SceneRenderer::draw(Vec2 screen, double now) {
  stats_ = {};
  ++frame_;
  update_trails(now);
  std::vector<Camera*> cams;
  for (Camera* c : Engine::get().find_components<Camera>())
    if (drawable(*c)) cams.push_back(c);
  // Stable, so cameras of equal depth keep the order in which they were found.
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  // At a render scale below 1 the cameras draw into a smaller picture of their own, which
  // is then stretched over the framebuffer (the interface is drawn after, at full size).
  const Vec2 full = screen;
  // The target is requested only when there is a camera, so the early return below leaves the
  // window's framebuffer bound. If the target cannot be made, scaled is false and screen keeps its
  // full size.
  const bool scaled = render_scale_ < 0.999f && !cams.empty() && use_scaled_target(screen);
  if (scaled) {
    screen = scaled_size_;
    glBindFramebuffer(GL_FRAMEBUFFER, target_fbo_);
  }
  glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
  if (cams.empty()) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  // Only the first camera clears the colour; the others draw over its picture.
  for (size_t i = 0; i < cams.size(); ++i) draw_camera(*cams[i], screen, i == 0, now);
  stats_.cameras = static_cast<int>(cams.size());
  if (scaled) {
    // Reading and drawing are bound apart for the copy, then both go back to the window. Only
    // colour is copied, as a linear filter is not allowed for depth.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, static_cast<GLint>(screen.x), static_cast<GLint>(screen.y), 0, 0,
                      static_cast<GLint>(full.x), static_cast<GLint>(full.y), GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, static_cast<GLsizei>(full.x), static_cast<GLsizei>(full.y));
    // The interface draws over it without a depth test; the depth left behind is the full
    // framebuffer's own, cleared for whatever draws next.
    glClear(GL_DEPTH_BUFFER_BIT);
  }
}

void SceneRenderer::set_render_scale(float scale) {
  render_scale_ = std::clamp(scale, 0.25f, 1.0f);
}

// Makes the smaller target ready for the present scale and reports whether it can be drawn into.
// It leaves framebuffer 0 bound on the path that builds or resizes, so the caller binds the target
// itself.
bool SceneRenderer::use_scaled_target(Vec2 screen) {
  // Rounded to whole pixels and kept at 1 or more, since a texture with a zero side cannot be
  // drawn into: 1281 at scale 0.5 gives 641.
  const Vec2 want{std::max(1.0f, std::round(screen.x * render_scale_)),
                  std::max(1.0f, std::round(screen.y * render_scale_))};
  if (target_fbo_ && want.x == scaled_size_.x && want.y == scaled_size_.y) return true;
  if (!target_fbo_) {
    glGenFramebuffers(1, &target_fbo_);
    glGenTextures(1, &target_color_);
    glGenRenderbuffers(1, &target_depth_);
  }
  scaled_size_ = want;
  const auto w = static_cast<GLsizei>(want.x), h = static_cast<GLsizei>(want.y);
  // Allocating again under the same names replaces the old storage, so a resize needs no deletion.
  glBindTexture(GL_TEXTURE_2D, target_color_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindRenderbuffer(GL_RENDERBUFFER, target_depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, target_fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_color_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target_depth_);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    log_warning("window: no framebuffer for the render scale; the scene is drawn at full size");
    // draw_camera chooses the framebuffer to return to from render_scale_, so it has to say full
    // size once the target has failed.
    render_scale_ = 1;
  }
  return ok;
}

// Draws one camera's view into the framebuffer that is bound on entry. screen is the size of that
// framebuffer in pixels, and first tells whether the colour is cleared. Culling, shadow fitting
// and the later passes all work from the clamped field of view and planes computed at the top.
void SceneRenderer::draw_camera(Camera& cam, Vec2 screen, bool first, double now) {
  // The lower limits here keep the projection finite: a window of zero height, a field of view of
  // 0 or 180 degrees, or equal clip planes would divide by zero.
  const float aspect = screen.x / std::max(screen.y, 1.0f);
  const float fov = std::clamp(cam.field_of_view, 0.01f, 179.0f);
  const float near_plane = std::max(cam.near_clip_plane, 0.001f);
  const float far_plane = std::max(cam.far_clip_plane, near_plane * 1.01f);
  const Transform& ct = cam.transform();
  const Quat cq = ct.rotation();
  const Vec3 cp = ct.position();
  // The camera's own scale does not shrink the view.
  const glm::mat4 cam_world(glm::vec4(to_glm(cq * Vec3::right()), 0), glm::vec4(to_glm(cq * Vec3::up()), 0),
                            glm::vec4(to_glm(cq * Vec3::forward()), 0), glm::vec4(to_glm(cp), 1));
  const glm::mat4 view = glm::inverse(cam_world);
  const glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(fov), aspect, near_plane, far_plane);
  const glm::mat4 vp = proj * view;
  const float tan_y = std::tan(glm::radians(fov) * 0.5f), tan_x = tan_y * aspect;
  // Outward normals of the four side planes in view space, all passing through the camera, so a
  // dot product gives the distance outside. With both tangents 1, the point (3, 0, 1) lies (3 - 1)
  // / 1.414 = 1.41 outside the right plane, and a sphere of radius 1 there is culled.
  const glm::vec3 planes[4] = {
      glm::normalize(glm::vec3(1, 0, -tan_x)), glm::normalize(glm::vec3(-1, 0, -tan_x)),
      glm::normalize(glm::vec3(0, 1, -tan_y)), glm::normalize(glm::vec3(0, -1, -tan_y))};

  // Lights; the sun, if any, first among the directional ones.
  std::vector<glm::vec3> dir_dir, dir_col, pt_pos, pt_col;
  std::vector<float> pt_range;
  const Light* sun = nullptr;
  // The first active directional light that casts shadows and is on a layer the camera shows. It
  // has to be entry 0 of the lists, because the shadowed shader applies the shadow to light 0.
  for (Light* l : Engine::get().find_components<Light>())
    if (drawable(*l) && cam.shows_layer(l->object().layer()) && l->type == LightType::Directional &&
        l->shadows) {
      sun = l;
      break;
    }
  auto light_colour = [](const Light& l) {
    return glm::vec3(l.color.r, l.color.g, l.color.b) * std::max(l.intensity, 0.0f);
  };
  if (sun) {
    // Stored as the direction towards the light, which is what the shader's dot product with the
    // normal expects.
    dir_dir.push_back(to_glm(-sun->transform().forward()));
    dir_col.push_back(light_colour(*sun));
  }
  // The limits of two directional and four point lights are the sizes of the shader's arrays;
  // lights found after that are left out. Any type other than directional is treated as a point
  // light.
  for (Light* l : Engine::get().find_components<Light>()) {
    if (l == sun || !drawable(*l) || !cam.shows_layer(l->object().layer())) continue;
    if (l->type == LightType::Directional) {
      if (dir_dir.size() < 2) {
        dir_dir.push_back(to_glm(-l->transform().forward()));
        dir_col.push_back(light_colour(*l));
      }
    } else if (pt_pos.size() < 4) {
      pt_pos.push_back(to_glm(l->transform().position()));
      pt_col.push_back(light_colour(*l));
      // The shader divides by the range, so it must not be zero.
      pt_range.push_back(std::max(l->range, 0.01f));
    }
  }
  glm::vec3 ambient(0.38f, 0.40f, 0.45f);
  // sun stays null here, so this default light casts no shadow.
  if (dir_dir.empty() && pt_pos.empty()) {
    // Scenes without lights still read in 3D: a default sun from above and behind.
    dir_dir.push_back(glm::normalize(glm::vec3(0.35f, 1.0f, -0.45f)));
    dir_col.push_back(glm::vec3(0.75f, 0.72f, 0.66f));
  }
  // Fog: half hidden at fog_distance.
  const float fog_density = cam.fog_distance > 0 ? std::sqrt(std::log(2.0f)) / cam.fog_distance : 0;
  const glm::vec4 fog(cam.fog_color.r, cam.fog_color.g, cam.fog_color.b, fog_density);

  // What the camera sees, culled against its view; opaque and transparent apart.
  struct Item {
    Renderer* r;
    // Points into the mesh cache.
    const GpuMesh* m;
    glm::mat4 model;
    // The view-space z of the bounding sphere's centre, used for sorting; casters are not sorted
    // by it and carry 0.
    float depth;
    bool far = false;  // drawn in its far look
  };
  // Pixels on the screen per unit of size at one unit of depth.
  const float pixels_per_unit = screen.y * 0.5f / tan_y;
  std::vector<Item> opaque, transparent, casters;
  // Scales the mesh's sphere by the largest axis, so that it still encloses a mesh stretched
  // unevenly. The sign is dropped, as a mirrored object is no smaller.
  auto bounds = [&](Renderer& r, const GpuMesh& m, const glm::mat4& model, glm::vec3& centre, float& radius) {
    Vec3 sc = r.transform().lossy_scale();
    radius = m.radius * std::max({std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)});
    centre = glm::vec3(model * glm::vec4(to_glm(m.centre), 1));
  };
  // Both kinds of renderer go into one list with their mesh names, so that a single loop culls
  // them; a skinned one without a model is drawn as a soldier.
  std::vector<std::pair<Renderer*, std::string>> all;
  for (MeshRenderer* r : Engine::get().find_components<MeshRenderer>()) all.emplace_back(r, r->mesh);
  for (SkinnedMeshRenderer* r : Engine::get().find_components<SkinnedMeshRenderer>())
    all.emplace_back(r, r->model.empty() ? "soldier" : r->model);
  for (auto& [r, mesh_name] : all) {
    if (!drawable(*r) || !cam.shows_layer(r->object().layer())) continue;
    const GpuMesh& m = mesh(mesh_name);
    glm::mat4 model = world_matrix(r->transform());
    glm::vec3 wc;
    float radius;
    bounds(*r, m, model, wc, radius);
    const Material& mat = r->materials.empty() ? Material{} : r->materials.front();
    const bool solid = mat.color.a >= 0.999f;
    // Taken before culling: an object outside the view can still throw its shadow into it.
    // See-through objects cast none.
    if (solid && r->cast_shadows) casters.push_back({r, &m, model, 0});
    glm::vec3 c = glm::vec3(view * glm::vec4(wc, 1));
    bool outside = c.z + radius < near_plane || c.z - radius > far_plane;
    // Negative or small distances mean inside or touching; one plane that has the whole sphere
    // beyond it is enough to cull.
    for (const glm::vec3& p : planes) outside = outside || glm::dot(p, c) > radius;
    if (outside) {
      ++stats_.culled;
      continue;
    }
    // Compares the projected radius, radius * pixels_per_unit / depth, with kFarPixels, multiplied
    // out so that a centre at or behind the camera causes no division by zero.
    const bool far = m.far_count > 0 && radius * pixels_per_unit < kFarPixels * std::max(c.z, near_plane);
    (solid ? opaque : transparent).push_back({r, &m, model, c.z, far});
  }
  // Back to front, since blending depends on what is already in the picture.
  std::sort(transparent.begin(), transparent.end(),
            [](const Item& a, const Item& b) { return a.depth > b.depth; });
  // Opaque work front to back: what lies behind is then rejected by the depth test before
  // it is shaded (most of a software rasteriser's time is shading).
  std::sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) { return a.depth < b.depth; });

  // The sun's shadow map, fitted around the part of the view it reaches.
  glm::mat4 shadow_vp(1);
  const bool shadowed = shadows_on_ && sun != nullptr;
  if (shadowed) {
    // A narrow view such as a scope sees farther, so below 20 degrees the shadows reach three
    // times as far, though not past the far plane.
    const float reach = std::min(far_plane, kShadowReach * (fov < 20 ? 3.0f : 1.0f));
    const glm::vec3 to_sun = glm::normalize(dir_dir[0]);
    // A sun almost straight overhead would be parallel to the usual up vector and leave the
    // light's view undefined, so Z is used.
    const glm::vec3 up = std::fabs(to_sun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // Placed at the origin, not at the camera, so light-space coordinates from different frames
    // can be compared as long as the sun keeps its direction. The cached box below depends on
    // that.
    const glm::mat4 light_view = glm::lookAtLH(glm::vec3(0), -to_sun, up);
    glm::vec3 lo(1e30f), hi(-1e30f);
    // The eight corners of the view between the near plane and the reach, taken to light space;
    // their extremes are the box the map has to cover.
    for (float d : {near_plane, reach})
      for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) {
          glm::vec3 corner = glm::vec3(cam_world * glm::vec4(sx * tan_x * d, sy * tan_y * d, d, 1));
          glm::vec3 l = glm::vec3(light_view * glm::vec4(corner, 1));
          lo = glm::min(lo, l);
          hi = glm::max(hi, l);
        }
    // Casters between the sun and the view throw shadows into it: reach back towards the sun.
    lo.z -= 150;

    // How long each caster has stood still (its matrix and mesh unchanged), counted once a
    // frame; casters gone since are forgotten.
    if (still_.empty() || still_.begin()->second.seen != frame_) {
      for (const Item& it : casters) {
        auto [pos, fresh] = still_.try_emplace(it.r, Still{it.model, it.m, 0, frame_});
        Still& st = pos->second;
        // An entry that existed gains a frame if its mesh and matrix are exactly the same, and
        // otherwise starts again from 0.
        if (!fresh) {
          const bool same = st.m == it.m && st.model == it.model;
          st = {it.model, it.m, same ? st.frames + 1 : 0, frame_};
        }
      }
      std::erase_if(still_, [&](const auto& e) { return e.second.seen != frame_; });
    }
    // The still casters' map stays while the sun stays, the view's box lies inside its box
    // (not a lot smaller), and what it holds has not moved; casters that have come to rest
    // since join it at most twice a second.
    const glm::vec3 need_lo = lo, need_hi = hi;
    // Area across the light's view, the plane the map's texels cover. A fresh box is 1.4 times the
    // need on both sides, 1.96 times the area, which is below the limit of 2.25; a larger margin
    // without a larger limit would rebuild the map every frame.
    const auto area = [](glm::vec3 a, glm::vec3 b) { return (b.x - a.x) * (b.y - a.y); };
    bool keep = still_fbo_ && still_valid_ &&
                glm::all(glm::lessThan(glm::abs(still_sun_ - to_sun), glm::vec3(1e-4f))) &&
                glm::all(glm::lessThanEqual(still_lo_, need_lo)) &&
                glm::all(glm::lessThanEqual(need_hi, still_hi_)) &&
                area(still_lo_, still_hi_) <= 2.25f * area(need_lo, need_hi);
    // One baked caster that moved, changed its mesh or is gone spoils the map, as its old shadow
    // is part of it. The stored pointers serve only as keys here, since their renderers may no
    // longer exist.
    for (size_t i = 0; keep && i < baked_.size(); ++i) {
      auto f = still_.find(baked_[i].r);
      keep = f != still_.end() && f->second.m == baked_[i].m && f->second.model == baked_[i].model;
    }
    // Counts the resting casters again only when the map has some age, and gives it up if more are
    // resting than when it was built.
    if (keep && frame_ - still_built_ >= kStillFrames / 2) {
      size_t resting = 0;
      for (const auto& [r, st] : still_) resting += st.frames >= kStillFrames;
      keep = resting <= resting_at_build_;
    }
    if (still_fbo_ && !keep) {
      // A box a fifth larger each way, so that turning and walking keep it for a while.
      const glm::vec3 margin = (need_hi - need_lo) * glm::vec3(0.2f, 0.2f, 0.05f);
      still_lo_ = need_lo - margin;
      still_hi_ = need_hi + margin;
      still_sun_ = to_sun;
    }
    // Applies to a kept map too: the moving casters and the shader's lookup must use the very box
    // that the cached depths were drawn with.
    if (still_fbo_) {
      lo = still_lo_;
      hi = still_hi_;
    }
    const glm::mat4 light_proj = glm::orthoLH_NO(lo.x, hi.x, lo.y, hi.y, lo.z, hi.z);
    shadow_vp = light_proj * light_view;
    // Set in full here, as an earlier camera ends with depth testing off.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);  // thin and open parts cast from both sides
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);  // no surface shadows itself
    glUseProgram(depth_program_);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    const glm::vec3 box_centre = (lo + hi) * 0.5f, box_half = (hi - lo) * 0.5f;
    // Uses the longer side of the box, where a texel covers the most, so the caster size measured
    // from it is not overrated.
    const float texels_per_unit = kShadowMapSize / std::max(hi.x - lo.x, hi.y - lo.y);
    // Draws one caster into the bound depth framebuffer and returns whether it did. A caster whose
    // sphere lies wholly outside the light's box is skipped, tested axis by axis from the box's
    // centre.
    auto draw_caster = [&](const Renderer& r, const GpuMesh& m, const glm::mat4& model) {
      glm::vec3 wc;
      float radius;
      bounds(const_cast<Renderer&>(r), m, model, wc, radius);
      glm::vec3 l = glm::vec3(light_view * glm::vec4(wc, 1)) - box_centre;
      if (std::fabs(l.x) > box_half.x + radius || std::fabs(l.y) > box_half.y + radius ||
          std::fabs(l.z) > box_half.z + radius)
        return false;
      glm::mat4 mvp = shadow_vp * model;
      glUniformMatrix4fv(u_depth_mvp_, 1, GL_FALSE, glm::value_ptr(mvp));
      // The same choice as for the screen, but measured in shadow texels; the light's projection
      // is parallel, so depth plays no part.
      const bool far = m.far_count > 0 && radius * texels_per_unit < kFarPixels;
      glBindVertexArray(far ? m.far_vao : m.vao);
      const GLsizei count = far ? m.far_count : m.count;
      glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
      ++stats_.shadow_casters;
      stats_.shadow_triangles += count / 3;
      return true;
    };
    // Redraws the cached map from the casters that have rested for kStillFrames frames. Only those
    // actually drawn go into baked_, so one outside the box stays among the casters tried every
    // frame.
    if (still_fbo_ && !keep) {
      glBindFramebuffer(GL_FRAMEBUFFER, still_fbo_);
      glClear(GL_DEPTH_BUFFER_BIT);
      baked_.clear();
      resting_at_build_ = 0;
      for (const auto& [r, st] : still_) resting_at_build_ += st.frames >= kStillFrames;
      for (const Item& it : casters)
        if (still_[it.r].frames >= kStillFrames && draw_caster(*it.r, *it.m, it.model))
          baked_.push_back({it.r, it.m, it.model});
      still_valid_ = true;
      still_built_ = frame_;
      stats_.shadow_rebuilt = true;
    }
    // The shadow map starts as a copy of the still casters' depths, or empty without the cache,
    // and the moving casters are drawn on top with the ordinary depth test.
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    if (still_fbo_ && copy_image_) {
      // A plain copy of the texels: a blit would be drawn, a pass over every texel.
      glCopyImageSubData(still_map_, GL_TEXTURE_2D, 0, 0, 0, 0, shadow_map_, GL_TEXTURE_2D, 0, 0, 0, 0,
                         kShadowMapSize, kShadowMapSize, 1);
    } else if (still_fbo_) {
      // Only the read side changes, so the blit goes into shadow_fbo_, bound above. Depth can be
      // blitted only with nearest filtering and between equal formats, which both targets have.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, still_fbo_);
      glBlitFramebuffer(0, 0, kShadowMapSize, kShadowMapSize, 0, 0, kShadowMapSize, kShadowMapSize,
                        GL_DEPTH_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    } else {
      glClear(GL_DEPTH_BUFFER_BIT);
    }
    stats_.shadow_still = static_cast<int>(baked_.size());
    // Baked casters are in the copied depths already, and drawing them again would undo the
    // saving.
    std::unordered_set<const Renderer*> in_still;
    for (const Baked& b : baked_) in_still.insert(b.r);
    for (const Item& it : casters)
      if (!in_still.count(it.r)) draw_caster(*it.r, *it.m, it.model);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Back to the framebuffer the camera draws into. The threshold must match the one in draw(),
    // or the picture would land in the wrong target.
    glBindFramebuffer(GL_FRAMEBUFFER, render_scale_ < 0.999f ? target_fbo_ : 0);
    glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
  }

  // The background: the sky, or the clear colour.
  if (first) {
    Color b = cam.background_color;
    glClearColor(b.r, b.g, b.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glEnable(GL_DEPTH_TEST);
  // Less or equal, not less: the sky is drawn at depth 1, the same value the clear leaves in open
  // pixels.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Each variant used in this camera's draw is given its lights and fog when first used.
  ++camera_draws_;
  const int camera_variant = (fog_density > 0 ? kMeshFog : 0) | (shadowed ? kMeshShadowed : 0);
  // The variant bound last by use_mesh_program, or -1 when another program may be bound.
  int current = -1;
  // Binds a variant and, on its first use in this camera's draw, sets the uniforms that are the
  // same for all items. Uniform values stay with their program, so camera_draw tells whether this
  // variant has had this camera's values yet.
  auto use_mesh_program = [&](int variant) -> MeshProgram& {
    MeshProgram& p = mesh_program(variant);
    if (variant == current) return p;
    current = variant;
    glUseProgram(p.program);
    if (p.camera_draw == camera_draws_) return p;
    p.camera_draw = camera_draws_;
    glUniform3fv(p.ambient, 1, glm::value_ptr(ambient));
    glUniform1i(p.dir_count, static_cast<GLint>(dir_dir.size()));
    // An empty list has no first element to take the address of; the count of 0 keeps the shader
    // from reading the arrays.
    if (!dir_dir.empty()) {
      glUniform3fv(p.dir_dir, static_cast<GLsizei>(dir_dir.size()), glm::value_ptr(dir_dir[0]));
      glUniform3fv(p.dir_color, static_cast<GLsizei>(dir_col.size()), glm::value_ptr(dir_col[0]));
    }
    glUniform1i(p.point_count, static_cast<GLint>(pt_pos.size()));
    if (!pt_pos.empty()) {
      glUniform3fv(p.point_pos, static_cast<GLsizei>(pt_pos.size()), glm::value_ptr(pt_pos[0]));
      glUniform3fv(p.point_color, static_cast<GLsizei>(pt_col.size()), glm::value_ptr(pt_col[0]));
      glUniform1fv(p.point_range, static_cast<GLsizei>(pt_range.size()), pt_range.data());
    }
    glUniformMatrix4fv(p.shadow_vp, 1, GL_FALSE, glm::value_ptr(shadow_vp));
    glUniform3f(p.eye, cp.x, cp.y, cp.z);
    glUniform4fv(p.fog, 1, glm::value_ptr(fog));
    glUniform1i(p.texture, 0);
    glUniform1i(p.shadow_map, 1);
    return p;
  };
  // The shadow map stays on unit 1 for the whole camera. Unit 0 is made active again because
  // texture() and the draws below bind to whichever unit is active.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadow_map_);
  glActiveTexture(GL_TEXTURE0);

  // Draws one item with its first material, or a default one if it has none. It leaves the front
  // face as this item needed it, which is why it is reset after the last one.
  auto draw_item = [&](const Item& it) {
    const Material mat = it.r->materials.empty() ? Material{} : it.r->materials.front();
    const GLuint tex = texture(mat.main_texture);
    // The white texel also covers textures that failed to load, so those draw in plain colour.
    MeshProgram& p = use_mesh_program(camera_variant | (tex != white_ ? kMeshTextured : 0));
    glm::mat4 mvp = vp * it.model;
    // The inverse transpose keeps normals at right angles to the surface under uneven scale, where
    // the model matrix itself would tilt them.
    glm::mat3 nm = glm::inverseTranspose(glm::mat3(it.model));
    glUniformMatrix4fv(p.mvp, 1, GL_FALSE, glm::value_ptr(mvp));
    glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(it.model));
    glUniformMatrix3fv(p.normal, 1, GL_FALSE, glm::value_ptr(nm));
    glUniform4f(p.color, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
    glUniform1f(p.tiling, mat.tiling);
    glBindTexture(GL_TEXTURE_2D, tex);
    // A mirroring scale turns the winding over.
    glFrontFace(glm::determinant(glm::mat3(it.model)) < 0 ? GL_CCW : GL_CW);
    glBindVertexArray(it.far ? it.m->far_vao : it.m->vao);
    const GLsizei count = it.far ? it.m->far_count : it.m->count;
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
    ++stats_.meshes;
    if (it.far) ++stats_.far;
    stats_.triangles += count / 3;
  };
  for (const Item& it : opaque) draw_item(it);
  glBindVertexArray(0);
  // The background where nothing opaque was drawn: the sky.
  if (!cam.skybox.empty()) {
    // At the far plane, behind what was drawn: depth tested, not written.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glUseProgram(sky_program_);
    // Only the rotation of the view is kept, so the corners come out as directions and the sky
    // does not shift as the camera moves.
    const glm::mat4 inv = glm::inverse(proj * glm::mat4(glm::mat3(view)));
    glUniformMatrix4fv(u_sky_.inv_vp, 1, GL_FALSE, glm::value_ptr(inv));
    // Without a shadow-casting sun the disc gets a fixed place and colour, even if other lights
    // are present.
    glm::vec3 sun_dir = sun ? glm::normalize(dir_dir[0]) : glm::normalize(glm::vec3(0.35f, 0.6f, 0.7f));
    glm::vec3 sun_col = sun ? dir_col[0] : glm::vec3(1.0f, 0.95f, 0.85f);
    glUniform3fv(u_sky_.sun_dir, 1, glm::value_ptr(sun_dir));
    glUniform3fv(u_sky_.sun_color, 1, glm::value_ptr(sun_col));
    glUniform4fv(u_sky_.fog, 1, glm::value_ptr(fog));
    glUniform1i(u_sky_.sky, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture(cam.skybox));
    glBindVertexArray(sky_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    // The sky's program is bound now; without this a transparent item of the last variant would
    // skip the rebinding and be drawn with it.
    current = -1;
  }

  if (!transparent.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Still tested against the opaque depth, but not written, so that one see-through surface does
    // not hide another.
    glDepthMask(GL_FALSE);
    for (const Item& it : transparent) draw_item(it);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  // The last item may have been mirrored and left the winding reversed.
  glFrontFace(GL_CW);
  glBindVertexArray(0);

  // Particles and trails: camera-facing geometry built here, blended over the scene or
  // added to it.
  std::vector<EffectVertex> blended, added;
  const Vec3 right = cq * Vec3::right(), up = cq * Vec3::up(), fwd = cq * Vec3::forward();
  // Turns a particle quad into two triangles facing the camera and files them by blend mode. A
  // round quad uses the camera's right and up axes. A stretched one whose direction points
  // straight at the camera has no direction on the screen and stays round.
  auto quad = [&](const ParticleQuad& q) {
    Vec3 a_axis = right * q.half_size, b_axis = up * q.half_size;
    if (q.stretch != 1 && q.along.sqr_length() > 1e-8f) {
      // Stretched along the direction as seen on the screen.
      Vec3 on_screen = q.along - fwd * dot(q.along, fwd);
      if (on_screen.sqr_length() > 1e-8f) {
        Vec3 l = on_screen.normalized();
        // For a flash spike of half size 0.22 and stretch 3.5 this gives a half length of 0.77
        // along the direction and a half width of 0.22 across it.
        a_axis = l * (q.half_size * q.stretch);
        b_axis = cross(fwd, l).normalized() * q.half_size;
      }
    }
    const Color c = q.color;
    const Vec3 p = q.centre;
    EffectVertex v[4] = {{p.x - a_axis.x - b_axis.x, p.y - a_axis.y - b_axis.y, p.z - a_axis.z - b_axis.z,
                          c.r, c.g, c.b, c.a, 0, 0},
                         {p.x + a_axis.x - b_axis.x, p.y + a_axis.y - b_axis.y, p.z + a_axis.z - b_axis.z,
                          c.r, c.g, c.b, c.a, 1, 0},
                         {p.x + a_axis.x + b_axis.x, p.y + a_axis.y + b_axis.y, p.z + a_axis.z + b_axis.z,
                          c.r, c.g, c.b, c.a, 1, 1},
                         {p.x - a_axis.x + b_axis.x, p.y - a_axis.y + b_axis.y, p.z - a_axis.z + b_axis.z,
                          c.r, c.g, c.b, c.a, 0, 1}};
    auto& out = q.additive ? added : blended;
    out.insert(out.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
  };
  std::vector<ParticleQuad> quads;
  for (ParticleSystem* ps : Engine::get().find_components<ParticleSystem>()) {
    if (!drawable(*ps) || !ps->is_playing() || !cam.shows_layer(ps->object().layer())) continue;
    ParticleState st;
    st.look = ps->look;
    st.origin = ps->transform().position();
    st.size = ps->start_size;
    st.color = ps->start_color;
    // A system without a duration stays at the start of its cycle instead of dividing by zero.
    st.cycle = ps->duration > 0 ? ps->time() / ps->duration : 0;
    st.looping = ps->loop;
    // The address is steady while the system lives, so its picture does not flicker, and it
    // differs between systems alive together. The lowest bits are dropped because alignment makes
    // them much the same everywhere.
    st.seed = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ps) >> 4);
    // Out of view: nothing to build.
    glm::vec3 c = glm::vec3(view * glm::vec4(to_glm(st.origin), 1));
    // A rough reach of four start sizes around the origin, tested against the near plane and the
    // sides but not the far plane.
    float radius = st.size * 4;
    bool outside = c.z + radius < near_plane;
    for (const glm::vec3& p : planes) outside = outside || glm::dot(p, c) > radius;
    if (outside) continue;
    // particle_quads appends, so the previous system's quads have to go first.
    quads.clear();
    particle_quads(st, quads);
    for (const ParticleQuad& q : quads) quad(q);
    stats_.particles += static_cast<int>(quads.size());
  }
  const Vec3 eye = cp;
  // Draws each trail as a ribbon with one quad per pair of neighbouring points, so at least two
  // points are needed.
  for (auto& [key, t] : trails_) {
    TrailRenderer* tr = t.owner.get();
    if (!tr || !drawable(*tr) || t.points.size() < 2 || !cam.shows_layer(tr->object().layer())) continue;
    for (size_t i = 0; i + 1 < t.points.size(); ++i) {
      const TrailPoint& p0 = t.points[i];
      const TrailPoint& p1 = t.points[i + 1];
      // The half width at a point, at right angles to both the segment and the line to the eye, so
      // that the ribbon faces the camera. Width and alpha shrink with age together: a point 0.5
      // seconds old in a trail of 2 seconds has life 0.75 and three quarters of both.
      auto side_at = [&](const TrailPoint& p, Vec3 along) {
        float life = tr->time > 0 ? static_cast<float>(1 - (now - p.time) / tr->time) : 0;
        life = std::clamp(life, 0.0f, 1.0f);
        return std::pair{cross(along, eye - p.position).normalized() * (tr->start_width * 0.5f * life), life};
      };
      Vec3 along = p1.position - p0.position;
      auto [s0, l0] = side_at(p0, along);
      auto [s1, l1] = side_at(p1, along);
      Color c = tr->start_color;
      // Across the ribbon the soft spot's middle row: bright in the centre, soft at the sides.
      EffectVertex a{
          p0.position.x - s0.x, p0.position.y - s0.y, p0.position.z - s0.z, c.r, c.g, c.b, c.a * l0, 0, 0.5f};
      EffectVertex b{
          p0.position.x + s0.x, p0.position.y + s0.y, p0.position.z + s0.z, c.r, c.g, c.b, c.a * l0, 1, 0.5f};
      EffectVertex d{
          p1.position.x + s1.x, p1.position.y + s1.y, p1.position.z + s1.z, c.r, c.g, c.b, c.a * l1, 1, 0.5f};
      EffectVertex e{
          p1.position.x - s1.x, p1.position.y - s1.y, p1.position.z - s1.z, c.r, c.g, c.b, c.a * l1, 0, 0.5f};
      added.insert(added.end(), {a, b, d, a, d, e});
    }
    stats_.trail_points += static_cast<int>(t.points.size());
  }
  if (!blended.empty() || !added.empty()) {
    // Ribbons and stretched quads can wind either way, so both sides are drawn.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glUseProgram(effect_program_);
    glUniformMatrix4fv(u_effect_vp_, 1, GL_FALSE, glm::value_ptr(vp));
    glUniform1i(u_effect_texture_, 0);
    glBindTexture(GL_TEXTURE_2D, soft_);
    glBindVertexArray(effect_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, effect_vbo_);
    // Blended geometry goes first and the glow is added on top, so smoke does not dim flames.
    // Within a list nothing is sorted by depth.
    for (auto* list : {&blended, &added}) {
      if (list->empty()) continue;
      if (list == &blended)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      // Each list replaces the buffer's whole contents, so the draw starts at vertex 0 in both
      // cases.
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->size() * sizeof(EffectVertex)),
                   list->data(), GL_STREAM_DRAW);
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(list->size()));
    }
    glBindVertexArray(0);
    // Depth writing must be on again before the next camera, because a depth clear obeys the mask.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  // Culling and depth testing are left off for what is drawn after the scene; the next camera
  // turns on what it needs.
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace kx
