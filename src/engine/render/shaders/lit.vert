layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
#ifdef SKINNED
layout(location = 4) in vec4 aJoints;
layout(location = 5) in vec4 aWeights;
uniform mat4 uJoints[64];
#endif
#ifdef INSTANCED
// One draw for many pieces of one mesh: each instance brings its own matrices.
layout(location = 6) in mat4 aModel;
layout(location = 10) in mat3 aNormalMatrix;
#define MODEL aModel
#define NORMAL_MATRIX aNormalMatrix
#else
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
#define MODEL uModel
#define NORMAL_MATRIX uNormalMatrix
#endif
uniform mat4 uViewProj;
uniform vec4 uUVTransform;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
#ifdef SHADOWS
uniform mat4 uShadowMatrix;
out vec4 vShadowPos;
#endif
void main() {
#ifdef SKINNED
  mat4 skin = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
              aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
  vec4 wp = skin * vec4(aPos, 1.0);
  vNormal = mat3(skin) * aNormal;
#else
  vec4 wp = MODEL * vec4(aPos, 1.0);
  vNormal = NORMAL_MATRIX * aNormal;
#endif
  vWorldPos = wp.xyz;
  vUV = aUV * uUVTransform.xy + uUVTransform.zw;
  vColor = aColor;
#ifdef SHADOWS
  vShadowPos = uShadowMatrix * wp;
#endif
  gl_Position = uViewProj * wp;
}
