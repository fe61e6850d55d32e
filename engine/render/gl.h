// OpenGL 3.3 core declarations for the window front end. Mesa's libGL exports every core
// entry point, so the prototypes are linked directly instead of loaded at run time.
// Only window-side files include this; headless code never calls into GL.
#pragma once
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>

#include <string>

namespace kx::gl {

// Compiles and links a vertex and a fragment shader; throws std::runtime_error with the
// driver's log when either fails.
GLuint make_program(const char* vertex_source, const char* fragment_source, const std::string& what);

// Uploads RGBA pixels (rows bottom first) as a texture with linear filtering and
// clamped edges.
GLuint make_texture(int width, int height, const unsigned char* rgba, bool mipmaps = false);

}  // namespace kx::gl
