// The GL context generation counter, the context's dialect (desktop GL 3.3
// or OpenGL ES 3.0) and shader building. Assumes a single
// GL context at a time (one game window), used from the main thread only.
#include "render/gl.h"

#include <vector>

namespace eng::gl {

namespace {
uint64_t g_counter = 0;
uint64_t g_current = 0;
bool g_es = false;
std::vector<void (*)()> g_closing_hooks;

constexpr const char* kDesktopPreamble = "#version 330 core\n";
// highp everywhere: the phone GPUs we aim at all have it in fragment shaders,
// and the shadow lookups need the range.
constexpr const char* kEsPreamble =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp sampler2DShadow;\n";

std::string ShaderLog(GLuint shader) {
  GLint len = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
  std::vector<char> text(static_cast<size_t>(len > 1 ? len : 1), '\0');
  glGetShaderInfoLog(shader, len, nullptr, text.data());
  return text.data();
}

GLuint Compile(GLenum kind, const char* source, const char* name, std::string* error) {
  GLuint shader = glCreateShader(kind);
  const char* parts[2] = {ShaderPreamble(), source};
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    if (error)
      *error = std::string("shader '") + name + "' (" + (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
               ") does not compile: " + ShaderLog(shader);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}
}  // namespace

uint64_t Generation() { return g_current; }
bool Ready() { return g_current != 0; }
void ContextOpened(bool es) {
  g_current = ++g_counter;
  g_es = es;
}
void ContextClosing() {
  for (auto hook : g_closing_hooks) hook();
  g_current = 0;
}
void OnContextClosing(void (*hook)()) { g_closing_hooks.push_back(hook); }
bool IsEs() { return g_es; }
const char* ShaderPreamble() { return g_es ? kEsPreamble : kDesktopPreamble; }

GLuint BuildProgram(const char* name, const char* vertex_source, const char* fragment_source, std::string* error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex_source, name, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment_source, name, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> text(static_cast<size_t>(len > 1 ? len : 1), '\0');
    glGetProgramInfoLog(program, len, nullptr, text.data());
    if (error) *error = std::string("shader '") + name + "' does not link: " + text.data();
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace eng::gl
