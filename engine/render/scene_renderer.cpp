#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <stb/stb_image.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/asset.h"
#include "engine/core/engine.h"
#include "engine/scene/camera.h"
#include "engine/scene/particles.h"
#include "engine/scene/renderer.h"
#include "engine/ui/sprite.h"

namespace kx {

namespace {

const char* kMeshVertex = R"(#version 330 core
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
out vec2 v_uv;
out vec4 v_color;
void main() {
  vec3 wp = (u_model * vec4(a_pos, 1.0)).xyz;
  vec3 n = normalize(u_normal * a_normal);
  vec3 light = u_ambient;
  for (int i = 0; i < u_dir_count; ++i) light += u_dir_color[i] * max(dot(n, u_dir_dir[i]), 0.0);
  for (int i = 0; i < u_point_count; ++i) {
    vec3 d = u_point_pos[i] - wp;
    float dist = length(d);
    float att = clamp(1.0 - dist / u_point_range[i], 0.0, 1.0);
    light += u_point_color[i] * att * att * max(dot(n, d / max(dist, 1e-4)), 0.0);
  }
  v_color = vec4(light, 1.0) * u_color * a_color;
  v_uv = a_uv;
  gl_Position = u_mvp * vec4(a_pos, 1.0);
}
)";

const char* kMeshFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = v_color * texture(u_texture, v_uv); }
)";

const char* kEffectVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_color;
uniform mat4 u_vp;
out vec4 v_color;
void main() {
  v_color = a_color;
  gl_Position = u_vp * vec4(a_pos, 1.0);
}
)";

const char* kEffectFragment = R"(#version 330 core
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

struct EffectVertex {
  float x, y, z, r, g, b, a;
};

glm::vec3 to_glm(Vec3 v) {
  return {v.x, v.y, v.z};
}

// The world matrix of a transform: translation, rotation, then the accumulated scale.
glm::mat4 world_matrix(const Transform& t) {
  Quat q = t.rotation();
  Vec3 s = t.lossy_scale();
  Vec3 x = q * Vec3{s.x, 0, 0}, y = q * Vec3{0, s.y, 0}, z = q * Vec3{0, 0, s.z};
  Vec3 p = t.position();
  return glm::mat4(x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, p.x, p.y, p.z, 1);
}

// A small integer hash spread to [0, 1), for particle placement that does not flicker.
float hash01(uint32_t n) {
  n = (n ^ 61u) ^ (n >> 16);
  n *= 9u;
  n ^= n >> 4;
  n *= 0x27d4eb2du;
  n ^= n >> 15;
  return static_cast<float>(n & 0xFFFFFF) / static_cast<float>(0x1000000);
}

bool drawable(const Component& c) {
  return c.is_active_and_enabled();
}

}  // namespace

SceneRenderer::SceneRenderer() {
  mesh_program_ = gl::make_program(kMeshVertex, kMeshFragment, "scene meshes");
  auto loc = [&](const char* n) { return glGetUniformLocation(mesh_program_, n); };
  u_ = {loc("u_mvp"),        loc("u_model"),       loc("u_normal"),    loc("u_color"),
        loc("u_texture"),    loc("u_ambient"),     loc("u_dir_count"), loc("u_dir_dir"),
        loc("u_dir_color"),  loc("u_point_count"), loc("u_point_pos"), loc("u_point_color"),
        loc("u_point_range")};
  effect_program_ = gl::make_program(kEffectVertex, kEffectFragment, "particles and trails");
  u_effect_vp_ = glGetUniformLocation(effect_program_, "u_vp");
  glGenVertexArrays(1, &effect_vao_);
  glGenBuffers(1, &effect_vbo_);
  glBindVertexArray(effect_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, effect_vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                        reinterpret_cast<void*>(3 * sizeof(float)));
  glBindVertexArray(0);
  const unsigned char white[4] = {255, 255, 255, 255};
  white_ = gl::make_texture(1, 1, white);
}

SceneRenderer::~SceneRenderer() {
  for (auto& [n, m] : meshes_) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    glDeleteVertexArrays(1, &m.vao);
  }
  for (auto& [n, t] : textures_)
    if (t) glDeleteTextures(1, &t);
  glDeleteTextures(1, &white_);
  glDeleteBuffers(1, &effect_vbo_);
  glDeleteVertexArrays(1, &effect_vao_);
  glDeleteProgram(mesh_program_);
  glDeleteProgram(effect_program_);
}

const SceneRenderer::GpuMesh& SceneRenderer::mesh(const std::string& name) {
  auto it = meshes_.find(name);
  if (it != meshes_.end()) return it->second;
  MeshData data = make_mesh(name);
  GpuMesh g;
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ibo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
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
  g.count = static_cast<GLsizei>(data.indices.size());
  g.centre = (data.bounds_min + data.bounds_max) * 0.5f;
  g.radius = (data.bounds_max - data.bounds_min).length() * 0.5f;
  return meshes_.emplace(name, g).first->second;
}

GLuint SceneRenderer::texture(const std::string& name) {
  if (name.empty()) return white_;
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second ? it->second : white_;
  std::string path;
  if (const Sprite* s = Sprite::find(name); s && !s->file.empty())
    path = content_dir() + "/" + s->file;
  else
    path = content_dir() + "/textures/" + name + ".png";
  GLuint t = 0;
  int w = 0, h = 0, ch = 0;
  stbi_set_flip_vertically_on_load(1);
  if (std::filesystem::exists(path)) {
    if (unsigned char* px = stbi_load(path.c_str(), &w, &h, &ch, 4)) {
      t = gl::make_texture(w, h, px, true);
      glBindTexture(GL_TEXTURE_2D, t);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
      stbi_image_free(px);
    } else {
      log_warning("texture " + name + ": " + path + " cannot be decoded: " + stbi_failure_reason());
    }
  }
  textures_[name] = t;
  return t ? t : white_;
}

void SceneRenderer::update_trails(double now) {
  std::erase_if(trails_, [](const auto& kv) { return !kv.second.owner.get(); });
  for (TrailRenderer* tr : Engine::get().find_components<TrailRenderer>()) {
    Trail& t = trails_[tr];
    if (!t.owner.get()) t.owner = Handle<TrailRenderer>(tr);
    if (t.clears != tr->clear_count()) {
      t.clears = tr->clear_count();
      t.points.clear();
    }
    std::erase_if(t.points, [&](const TrailPoint& p) { return now - p.time > tr->time; });
    Vec3 p = tr->transform().position();
    // A new point once the object has moved visibly: a still object adds none.
    if (tr->emitting && drawable(*tr) && (t.points.empty() || distance(t.points.back().position, p) > 0.05f))
      t.points.push_back({p, now});
  }
}

void SceneRenderer::draw(Vec2 screen, double now) {
  stats_ = {};
  update_trails(now);
  std::vector<Camera*> cams;
  for (Camera* c : Engine::get().find_components<Camera>())
    if (drawable(*c)) cams.push_back(c);
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
  if (cams.empty()) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  for (size_t i = 0; i < cams.size(); ++i) draw_camera(*cams[i], screen, i == 0, now);
  stats_.cameras = static_cast<int>(cams.size());
}

void SceneRenderer::draw_camera(Camera& cam, Vec2 screen, bool first, double now) {
  if (first) {
    Color b = cam.background_color;
    glClearColor(b.r, b.g, b.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  const float aspect = screen.x / std::max(screen.y, 1.0f);
  const float fov = std::clamp(cam.field_of_view, 0.01f, 179.0f);
  const float near_plane = std::max(cam.near_clip_plane, 0.001f);
  const float far_plane = std::max(cam.far_clip_plane, near_plane * 1.01f);
  const Transform& ct = cam.transform();
  const Quat cq = ct.rotation();
  const Vec3 cp = ct.position();
  glm::mat4 cam_world = world_matrix(ct);
  // The camera's own scale does not shrink the view.
  cam_world = glm::mat4(glm::vec4(to_glm(cq * Vec3::right()), 0), glm::vec4(to_glm(cq * Vec3::up()), 0),
                        glm::vec4(to_glm(cq * Vec3::forward()), 0), glm::vec4(to_glm(cp), 1));
  const glm::mat4 view = glm::inverse(cam_world);
  const glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(fov), aspect, near_plane, far_plane);
  const glm::mat4 vp = proj * view;
  const float tan_y = std::tan(glm::radians(fov) * 0.5f), tan_x = tan_y * aspect;
  const glm::vec3 planes[4] = {
      glm::normalize(glm::vec3(1, 0, -tan_x)), glm::normalize(glm::vec3(-1, 0, -tan_x)),
      glm::normalize(glm::vec3(0, 1, -tan_y)), glm::normalize(glm::vec3(0, -1, -tan_y))};

  // Lights.
  std::vector<glm::vec3> dir_dir, dir_col, pt_pos, pt_col;
  std::vector<float> pt_range;
  for (Light* l : Engine::get().find_components<Light>()) {
    if (!drawable(*l) || !cam.draws_layer(l->object().layer())) continue;
    glm::vec3 col = glm::vec3(l->color.r, l->color.g, l->color.b) * std::max(l->intensity, 0.0f);
    if (l->type == LightType::Directional) {
      if (dir_dir.size() < 2) {
        dir_dir.push_back(to_glm(-l->transform().forward()));
        dir_col.push_back(col);
      }
    } else if (pt_pos.size() < 4) {
      pt_pos.push_back(to_glm(l->transform().position()));
      pt_col.push_back(col);
      pt_range.push_back(std::max(l->range, 0.01f));
    }
  }
  glm::vec3 ambient(0.38f, 0.40f, 0.45f);
  if (dir_dir.empty() && pt_pos.empty()) {
    // Scenes without lights still read in 3D: a default sun from above and behind.
    dir_dir.push_back(glm::normalize(glm::vec3(0.35f, 1.0f, -0.45f)));
    dir_col.push_back(glm::vec3(0.75f, 0.72f, 0.66f));
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glUseProgram(mesh_program_);
  glUniform3fv(u_.ambient, 1, glm::value_ptr(ambient));
  glUniform1i(u_.dir_count, static_cast<GLint>(dir_dir.size()));
  if (!dir_dir.empty()) {
    glUniform3fv(u_.dir_dir, static_cast<GLsizei>(dir_dir.size()), glm::value_ptr(dir_dir[0]));
    glUniform3fv(u_.dir_color, static_cast<GLsizei>(dir_col.size()), glm::value_ptr(dir_col[0]));
  }
  glUniform1i(u_.point_count, static_cast<GLint>(pt_pos.size()));
  if (!pt_pos.empty()) {
    glUniform3fv(u_.point_pos, static_cast<GLsizei>(pt_pos.size()), glm::value_ptr(pt_pos[0]));
    glUniform3fv(u_.point_color, static_cast<GLsizei>(pt_col.size()), glm::value_ptr(pt_col[0]));
    glUniform1fv(u_.point_range, static_cast<GLsizei>(pt_range.size()), pt_range.data());
  }
  glUniform1i(u_.texture, 0);
  glActiveTexture(GL_TEXTURE0);

  struct Item {
    Renderer* r;
    const GpuMesh* m;
    glm::mat4 model;
    float depth;
  };
  std::vector<Item> opaque, transparent;
  auto consider = [&](Renderer* r, const std::string& mesh_name) {
    if (!drawable(*r) || !cam.draws_layer(r->object().layer())) return;
    const GpuMesh& m = mesh(mesh_name);
    glm::mat4 model = world_matrix(r->transform());
    Vec3 s = r->transform().lossy_scale();
    float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    glm::vec3 c = glm::vec3(view * model * glm::vec4(to_glm(m.centre), 1));
    float radius = m.radius * scale;
    bool outside = c.z + radius < near_plane || c.z - radius > far_plane;
    for (const glm::vec3& p : planes) outside = outside || glm::dot(p, c) > radius;
    if (outside) {
      ++stats_.culled;
      return;
    }
    const Material& mat = r->materials.empty() ? Material{} : r->materials.front();
    (mat.color.a < 0.999f ? transparent : opaque).push_back({r, &m, model, c.z});
  };
  for (MeshRenderer* r : Engine::get().find_components<MeshRenderer>()) consider(r, r->mesh);
  for (SkinnedMeshRenderer* r : Engine::get().find_components<SkinnedMeshRenderer>())
    consider(r, r->model.empty() ? "soldier" : r->model);
  std::sort(transparent.begin(), transparent.end(),
            [](const Item& a, const Item& b) { return a.depth > b.depth; });

  auto draw_item = [&](const Item& it) {
    const Material mat = it.r->materials.empty() ? Material{} : it.r->materials.front();
    glm::mat4 mvp = vp * it.model;
    glm::mat3 nm = glm::inverseTranspose(glm::mat3(it.model));
    glUniformMatrix4fv(u_.mvp, 1, GL_FALSE, glm::value_ptr(mvp));
    glUniformMatrix4fv(u_.model, 1, GL_FALSE, glm::value_ptr(it.model));
    glUniformMatrix3fv(u_.normal, 1, GL_FALSE, glm::value_ptr(nm));
    glUniform4f(u_.color, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
    glBindTexture(GL_TEXTURE_2D, texture(mat.main_texture));
    // A mirroring scale turns the winding over.
    glFrontFace(glm::determinant(glm::mat3(it.model)) < 0 ? GL_CCW : GL_CW);
    glBindVertexArray(it.m->vao);
    glDrawElements(GL_TRIANGLES, it.m->count, GL_UNSIGNED_INT, nullptr);
    ++stats_.meshes;
  };
  for (const Item& it : opaque) draw_item(it);
  if (!transparent.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Item& it : transparent) draw_item(it);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glFrontFace(GL_CW);
  glBindVertexArray(0);

  // Particles and trails: camera-facing geometry built here, blended over the scene.
  std::vector<EffectVertex> fx;
  const Vec3 right = cq * Vec3::right(), up = cq * Vec3::up();
  auto quad = [&](Vec3 centre, float half, Color c) {
    Vec3 a = centre - right * half - up * half, b = centre + right * half - up * half;
    Vec3 d = centre + right * half + up * half, e = centre - right * half + up * half;
    for (Vec3 p : {a, b, d, a, d, e}) fx.push_back({p.x, p.y, p.z, c.r, c.g, c.b, c.a});
  };
  constexpr int kParticlesPerSystem = 14;
  for (ParticleSystem* ps : Engine::get().find_components<ParticleSystem>()) {
    if (!drawable(*ps) || !ps->is_playing() || !cam.draws_layer(ps->object().layer())) continue;
    const Vec3 origin = ps->transform().position();
    const float cycle = ps->duration > 0 ? ps->time() / ps->duration : 0;
    const auto seed = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ps) >> 4);
    for (int i = 0; i < kParticlesPerSystem; ++i) {
      const auto k = static_cast<uint32_t>(i) * 3u + seed;
      float age = cycle * 3 + static_cast<float>(i) / kParticlesPerSystem;
      age -= std::floor(age);
      Vec3 dir = Vec3{hash01(k) - 0.5f, hash01(k + 1) * 0.8f, hash01(k + 2) - 0.5f}.normalized();
      Vec3 p = origin + dir * (ps->start_size * 1.5f * age);
      Color c = ps->start_color;
      c.a *= 1 - age;
      quad(p, ps->start_size * (0.25f + 0.35f * age), c);
      ++stats_.particles;
    }
  }
  const Vec3 eye = cp;
  for (auto& [key, t] : trails_) {
    TrailRenderer* tr = t.owner.get();
    if (!tr || !drawable(*tr) || t.points.size() < 2 || !cam.draws_layer(tr->object().layer())) continue;
    for (size_t i = 0; i + 1 < t.points.size(); ++i) {
      const TrailPoint& p0 = t.points[i];
      const TrailPoint& p1 = t.points[i + 1];
      auto side_at = [&](const TrailPoint& p, Vec3 along) {
        float life = tr->time > 0 ? static_cast<float>(1 - (now - p.time) / tr->time) : 0;
        life = std::clamp(life, 0.0f, 1.0f);
        return std::pair{cross(along, eye - p.position).normalized() * (tr->start_width * 0.5f * life), life};
      };
      Vec3 along = p1.position - p0.position;
      auto [s0, l0] = side_at(p0, along);
      auto [s1, l1] = side_at(p1, along);
      Color c = tr->start_color;
      EffectVertex a{
          p0.position.x - s0.x, p0.position.y - s0.y, p0.position.z - s0.z, c.r, c.g, c.b, c.a * l0};
      EffectVertex b{
          p0.position.x + s0.x, p0.position.y + s0.y, p0.position.z + s0.z, c.r, c.g, c.b, c.a * l0};
      EffectVertex d{
          p1.position.x + s1.x, p1.position.y + s1.y, p1.position.z + s1.z, c.r, c.g, c.b, c.a * l1};
      EffectVertex e{
          p1.position.x - s1.x, p1.position.y - s1.y, p1.position.z - s1.z, c.r, c.g, c.b, c.a * l1};
      fx.insert(fx.end(), {a, b, d, a, d, e});
    }
    stats_.trail_points += static_cast<int>(t.points.size());
  }
  if (!fx.empty()) {
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glUseProgram(effect_program_);
    glUniformMatrix4fv(u_effect_vp_, 1, GL_FALSE, glm::value_ptr(vp));
    glBindVertexArray(effect_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, effect_vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(fx.size() * sizeof(EffectVertex)), fx.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(fx.size()));
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace kx
