in vec2 vNdc;
out vec4 oColor;
uniform mat4 uInvViewProj;
uniform vec3 uSky;
uniform vec3 uHorizon;
uniform vec3 uGround;
void main() {
  vec4 w = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 d = normalize(w.xyz / w.w);
  vec3 c = d.y >= 0.0 ? mix(uHorizon, uSky, pow(d.y, 0.6)) : mix(uHorizon, uGround, pow(-d.y, 0.4));
  oColor = vec4(c, 1.0);
}
