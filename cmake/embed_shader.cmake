# Turns one shader file into a C++ header holding its text, so the program
# carries its shaders inside it:
#   cmake -DSOURCE=path/lit.vert -DLABEL=lit.vert -DHEADER=lit_vert.h -DNAME=lit_vert -P embed_shader.cmake
# gives `eng::shader_source::lit_vert`, the file's text after a newline.
file(READ "${SOURCE}" text)
string(FIND "${text}" ")glsl\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${LABEL}: the text )glsl\" would end the embedded string early")
endif()
file(WRITE "${HEADER}"
"// Made by the build from ${LABEL}; edit that file, not this one.
#pragma once

namespace eng::shader_source {
constexpr char ${NAME}[] = R\"glsl(
${text})glsl\";
}  // namespace eng::shader_source
")
