layout(location = 0) in vec3 aPos;
uniform mat4 uLightMVP;
#ifdef SKINNED
layout(location = 4) in vec4 aJoints;
layout(location = 5) in vec4 aWeights;
uniform mat4 uJoints[64];
#endif
#ifdef INSTANCED
layout(location = 6) in mat4 aModel;
#endif
void main() {
#ifdef SKINNED
  mat4 skin = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
              aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
  gl_Position = uLightMVP * (skin * vec4(aPos, 1.0));
#elif defined(INSTANCED)
  gl_Position = uLightMVP * (aModel * vec4(aPos, 1.0));
#else
  gl_Position = uLightMVP * vec4(aPos, 1.0);
#endif
#ifdef GL_ES
  // ES 3.0 has no depth clamping: casters nearer than the light's box are
  // pressed onto its near side here instead (exact for its straight rays).
  gl_Position.z = max(gl_Position.z, -gl_Position.w);
#endif
}
