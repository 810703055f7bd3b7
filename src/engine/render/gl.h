// GL plumbing shared by the render module's files (not part of the engine's
// public headers). Textures and meshes remember the context "generation" they
// uploaded into; when the window closes (or a new one opens) the generation
// changes, so stale GL names are never used or deleted.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <string>

namespace eng::gl {

// The current context's generation; 0 when no context is open.
uint64_t Generation();
bool Ready();
// Called by the Window when its context is made current / about to go away.
// `es`: the context speaks OpenGL ES 3.0 (the phone's), not desktop GL 3.3.
void ContextOpened(bool es = false);
void ContextClosing();
// `hook` runs at every ContextClosing, while the closing context is still
// current (for GL objects kept outside the renderer's own bookkeeping).
void OnContextClosing(void (*hook)());

// Whether the current context is OpenGL ES (the phone path). Code that would
// use a desktop-only call asks this and takes the ES way instead.
bool IsEs();
// The first lines of every shader for the current context: the GLSL version
// (3.30 core or ES 3.00) and, on ES, the default precisions. Shader sources
// are written once, without a #version line, and get this in front.
const char* ShaderPreamble();

// Compiles and links a program (the preamble goes in front of both sources); 0 with `error` set on failure.
GLuint BuildProgram(const char* name, const char* vertex_source, const char* fragment_source, std::string* error);

}  // namespace eng::gl
