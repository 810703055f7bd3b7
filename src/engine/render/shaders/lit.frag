in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
out vec4 oColor;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform int uDirCount;
uniform vec3 uDirDir[4];
uniform vec3 uDirColor[4];
#ifdef POINT_LIGHTS
uniform int uPointCount;
uniform vec3 uPointPos[8];
uniform vec3 uPointColor[8];
uniform float uPointRange[8];
#endif
#ifdef SHADOWS
in vec4 vShadowPos;
uniform int uShadowLight;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform float uShadowBias;
uniform vec2 uShadowTexel;

float ShadowFactor(vec3 n, vec3 to_light) {
  vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float slope = 1.0 - clamp(dot(n, to_light), 0.0, 1.0);
  float z = p.z - uShadowBias * (1.0 + 3.0 * slope);
#ifdef SOFT_SHADOWS
  // Four bilinear compares 1.5 texels apart: a 4x4 texel footprint.
  vec2 d = uShadowTexel * 0.75;
  float lit = 0.25 * (texture(uShadowMap, vec3(p.xy + vec2(-d.x, -d.y), z)) +
                      texture(uShadowMap, vec3(p.xy + vec2(d.x, -d.y), z)) +
                      texture(uShadowMap, vec3(p.xy + vec2(-d.x, d.y), z)) +
                      texture(uShadowMap, vec3(p.xy + vec2(d.x, d.y), z)));
#else
  float lit = texture(uShadowMap, vec3(p.xy, z));
#endif
  return mix(1.0, lit, uShadowStrength);
}
#endif
#if FOG_MODE > 0
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
#endif

void main() {
  vec4 albedo = uColor * vColor * texture(uTex, vUV);
  vec3 rgb = albedo.rgb;
#ifndef UNLIT
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  // Ambient from the sky above and the ground below.
  vec3 light = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  for (int i = 0; i < uDirCount; ++i) {
    vec3 to_light = -uDirDir[i];
    float nd = max(dot(n, to_light), 0.0);
#ifdef SHADOWS
    float s = (i == uShadowLight && nd > 0.0) ? ShadowFactor(n, to_light) : 1.0;
#else
    float s = 1.0;
#endif
    light += uDirColor[i] * nd * s;
  }
#ifdef POINT_LIGHTS
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPos[i] - vWorldPos;
    float dist = length(d);
    float att = clamp(1.0 - dist / uPointRange[i], 0.0, 1.0);
    light += uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * att * att;
  }
#endif
  rgb *= light;
#endif
#if FOG_MODE > 0
  float dist = length(vWorldPos - uCameraPos);
#if FOG_MODE == 1
  float f = clamp((uFogParams.z - dist) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);
#elif FOG_MODE == 2
  float f = exp(-uFogParams.x * dist);
#else
  float f = exp(-(uFogParams.x * dist) * (uFogParams.x * dist));
#endif
  rgb = mix(uFogColor, rgb, f);
#endif
  oColor = vec4(rgb, albedo.a);
}
