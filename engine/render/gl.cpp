/*
 * Creates shader programs and textures with a current OpenGL context. Program building compiles
 * both stages, links them and turns a failure into an exception carrying the driver's log,
 * labelled with the caller's text. The returned handles are plain GL names, so the caller has to
 * delete them.
 */
#include "engine/render/gl.h"

#include <stdexcept>
#include <vector>

namespace kx::gl {

namespace {
GLuint compile(GLenum kind, const char* source, const std::string& what) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed character, so the message stays a valid string when the driver reports
    // an empty log.
    std::vector<char> log(static_cast<size_t>(len > 0 ? len : 1));
    glGetShaderInfoLog(s, len, nullptr, log.data());
    glDeleteShader(s);
    throw std::runtime_error(what + ": " + (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                             " shader does not compile: " + log.data());
  }
  return s;
}
}  // namespace

GLuint make_program(const char* vertex_source, const char* fragment_source, const std::string& what) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertex_source, what);
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source, what);
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Deleting an attached shader only marks it; GL frees it once the program goes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(len > 0 ? len : 1));
    glGetProgramInfoLog(p, len, nullptr, log.data());
    glDeleteProgram(p);
    throw std::runtime_error(what + ": shader program does not link: " + log.data());
  }
  return p;
}

GLuint make_texture(int width, int height, const unsigned char* rgba, bool mipmaps) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // Context state that stays set after the call, as does the texture binding.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // GL's default minifying filter expects mipmaps, and without them the texture would be
  // incomplete, so the filter has to be set in either case.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Must follow the upload, since the smaller levels are computed from level 0.
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  return t;
}

}  // namespace kx::gl
