// Draws the 3D scene with OpenGL 3.3: every enabled camera in rising depth order (the
// first clears to its background colour or draws its sky, later ones draw over it), and
// through each the active renderers on the layers of its culling mask, lit by the scene's
// lights, then particles and trails. Window side only: needs a current context.
//
// Lighting is per vertex (ambient, up to 2 directional and 4 point or spot lights): cheap
// enough for a software rasteriser at full frame rate. A scene without lights gets a
// default sun. The sun (the first directional light with `shadows`) casts shadows: the
// opaque renderers near the camera are drawn into a depth map from the sun's side, fitted
// around what the camera sees up to kShadowReach units away (farther for a narrow view,
// such as a scope's), and every fragment looks itself up in it. Fog (Camera::fog_distance)
// fades distant fragments into the fog colour; the sky (Camera::skybox) is a dome picture
// drawn behind everything, with the sun's disc and glow where the sun shines from.
//
// Materials give the colour; a material texture names a sprite whose picture is used, or
// a picture content/textures/<name>.png, on the mesh's texture coordinates or laid on in
// world space (Material::tiling). Meshes are the built-in primitives and models
// (mesh.h), composed models read from content/models (model_file.h).
//
// Particles draw by their look (particle_geometry.h) as soft camera-facing sprites, some
// blended and some added; trails as glowing ribbons through the positions their object
// held over the last `time` seconds.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/math/vector.h"
#include "engine/render/gl.h"
#include "engine/render/mesh.h"

#include <glm/glm.hpp>

namespace kx {

class Camera;
class Renderer;
class TrailRenderer;

// Draw counts of the last frame (for benchmarks and tests).
struct SceneDrawStats {
  int cameras = 0;
  int meshes = 0;  // renderers drawn
  int culled = 0;  // renderers outside every camera's view
  int shadow_casters = 0;
  int far = 0;                  // of the renderers drawn, those drawn in their far look
  long triangles = 0;           // drawn through the cameras
  long shadow_triangles = 0;    // drawn into the shadow map this frame
  int shadow_still = 0;         // casters kept in the still casters' map, not drawn again
  bool shadow_rebuilt = false;  // the still casters' map was drawn again this frame
  int particles = 0;            // particle quads
  int trail_points = 0;
};

class SceneRenderer {
 public:
  SceneRenderer();  // throws std::runtime_error when the shaders cannot be made
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Draws on a framebuffer of `screen` pixels. `now` is real seconds (trails age on it).
  void draw(Vec2 screen, double now);
  const SceneDrawStats& stats() const { return stats_; }
  // Shadows on (the default) or off; off draws the sun's light everywhere.
  void set_shadows(bool on) { shadows_on_ = on; }
  // The size the 3D view is drawn at, as a fraction of the framebuffer's (0.25 to 1), then
  // stretched over it; 1 draws it at full size.
  void set_render_scale(float scale);
  float render_scale() const { return render_scale_; }

  // Casters that have not moved for this many frames are drawn once into a map of their
  // own, kept while they stay still, the sun stays and the view stays inside its box; each
  // frame starts from a copy of it and draws only what moves.
  static constexpr int kStillFrames = 30;

  // How far from the camera shadows reach, in units; three times as far through a view
  // narrower than 20 degrees (a scope looks at what is far away).
  static constexpr float kShadowReach = 110;
  // Texels a side of the shadow map: 11 cm per texel over the usual reach, enough for a
  // soldier's limbs, and cheap for a software rasteriser to fill.
  static constexpr int kShadowMapSize = 1024;
  // A model with a far look is drawn as it where its bounding sphere's radius is under
  // this many pixels on the screen (or texels of the shadow map), and as it has more
  // triangles than this.
  static constexpr float kFarPixels = 4;
  static constexpr int kFarTriangles = 48;
  // The far look of a model: its bounding box in the area-weighted mean of its colours.
  static MeshData far_look(const MeshData& model);

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    Vec3 centre;
    float radius = 0;
    // A model of many parts also has a far look: its bounding box in the parts' mean
    // colour, drawn where the model covers only a few pixels (or shadow-map texels).
    GLuint far_vao = 0, far_vbo = 0, far_ibo = 0;
    GLsizei far_count = 0;
  };
  struct TrailPoint {
    Vec3 position;
    double time;
  };
  struct Trail {
    Handle<TrailRenderer> owner;
    int clears = 0;
    std::vector<TrailPoint> points;
  };
  const GpuMesh& mesh(const std::string& name);
  GLuint texture(const std::string& name);
  static void upload(const MeshData& data, GLuint& vao, GLuint& vbo, GLuint& ibo);
  void draw_camera(Camera& cam, Vec2 screen, bool first, double now);
  void update_trails(double now);
  // Makes (or remakes at a new size) the picture a scaled view is drawn into; false when
  // the driver cannot, and the view is then drawn at full size.
  bool use_scaled_target(Vec2 screen);

  GLuint effect_program_ = 0, sky_program_ = 0, depth_program_ = 0;
  // The mesh shader's variants (kMeshTextured | kMeshFog | kMeshShadowed), made when first
  // used, and the camera draw whose lights and fog each was last given.
  static constexpr int kMeshTextured = 1, kMeshFog = 2, kMeshShadowed = 4, kMeshVariants = 8;
  struct MeshProgram {
    GLuint program = 0;
    GLint mvp, model, normal, color, texture, ambient, dir_count, dir_dir, dir_color, point_count, point_pos,
        point_color, point_range, tiling, shadow_vp, shadow_map, eye, fog;
    long camera_draw = -1;
  };
  MeshProgram& mesh_program(int variant);
  MeshProgram mesh_programs_[kMeshVariants]{};
  long camera_draws_ = 0;
  struct {
    GLint inv_vp, sky, sun_dir, sun_color, fog;
  } u_sky_{};
  GLint u_effect_vp_ = -1, u_effect_texture_ = -1, u_depth_mvp_ = -1;
  GLuint effect_vao_ = 0, effect_vbo_ = 0, white_ = 0, soft_ = 0, sky_vao_ = 0;
  GLuint shadow_fbo_ = 0, shadow_map_ = 0;
  bool shadows_on_ = true;
  // The still casters' shadow map and what it holds.
  struct Baked {
    const Renderer* r;
    const GpuMesh* m;
    glm::mat4 model;
  };
  struct Still {
    glm::mat4 model;
    const GpuMesh* m;
    int frames;
    long seen;
  };
  GLuint still_fbo_ = 0, still_map_ = 0;
  bool copy_image_ = false;  // the driver copies texels between textures (GL_ARB_copy_image)
  bool still_valid_ = false;
  glm::vec3 still_lo_{0}, still_hi_{0}, still_sun_{0};
  long still_built_ = -1000;  // the frame it was last drawn
  std::vector<Baked> baked_;
  size_t resting_at_build_ = 0;  // casters at rest (anywhere) when it was drawn
  std::unordered_map<const Renderer*, Still> still_;
  long frame_ = 0;
  float render_scale_ = 1;
  GLuint target_fbo_ = 0, target_color_ = 0, target_depth_ = 0;
  Vec2 scaled_size_;
  std::map<std::string, GpuMesh> meshes_;
  std::map<std::string, GLuint> textures_;
  std::unordered_map<const void*, Trail> trails_;
  SceneDrawStats stats_;
};

}  // namespace kx
