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
void ContextOpened();
void ContextClosing();

// Compiles and links a program; 0 with `error` set on failure.
GLuint BuildProgram(const char* name, const char* vertex_source, const char* fragment_source, std::string* error);

}  // namespace eng::gl
