// Lights and the scene environment (ambient light, fog, sky): plain data
// read by the RenderService each frame. SceneLook takes its fields from
// EnvironmentSettings, so they are registered through that base.
#include "engine/render.h"

namespace eng {

// Supplies the default settings, enters lights and scene looks with the world's RenderService
// while they are switched on, and registers both component types by name. OnSwitchOn adds the
// component and OnSwitchOff takes it out again, so the two hooks have to stay a matching pair. The
// registrations sit in static initialisers, which run at program start and need no call from
// elsewhere.
EnvironmentSettings DefaultEnvironmentSettings() { return EnvironmentSettings{}; }
RendererSettings DefaultRendererSettings() {
  RendererSettings s;
#if defined(__ANDROID__)
  s.shadowMapSize = 1024;  // phone GPUs: a quarter of the texels
  s.samples = 2;
#endif
  return s;
}

// In a world without a RenderService the light is not entered anywhere, and nothing here tries
// again if such a service turns up later.
void Light::OnSwitchOn() {
  if (auto* renderer = world().FindService<RenderService>()) renderer->AddLight(this);
}

// AddLight was handed a bare pointer, which does not keep the light alive, so this removal has to
// run before the light is destroyed.
void Light::OnSwitchOff() {
  if (auto* renderer = world().FindService<RenderService>()) renderer->RemoveLight(this);
}

void SceneLook::OnSwitchOn() {
  if (auto* renderer = world().FindService<RenderService>()) renderer->AddSceneLook(this);
}

void SceneLook::OnSwitchOff() {
  if (auto* renderer = world().FindService<RenderService>()) renderer->RemoveSceneLook(this);
}

[[maybe_unused]] static const bool kLightRegistered = RegisterComponent<Light>("Light", [](auto& c) {
  c.Enum("type", &Light::type, {{"Directional", LightType::Directional}, {"Point", LightType::Point}});
  c.Field("color", &Light::color);
  c.Field("intensity", &Light::intensity);
  c.Field("range", &Light::range);
  c.Enum("shadows", &Light::shadows,
         {{"None", LightShadows::None}, {"Hard", LightShadows::Hard}, {"Soft", LightShadows::Soft}});
  c.Field("shadowStrength", &Light::shadowStrength);
  c.Field("shadowBias", &Light::shadowBias);
});

[[maybe_unused]] static const bool kSceneLookRegistered = RegisterComponent<SceneLook>("SceneLook", [](auto& c) {
  using R = SceneLook;
  // The value type is spelled out because &R::ambientLight has the type Color
  // EnvironmentSettings::*, not Color SceneLook::*, the member being declared in the base.
  c.template Field<Color>("ambientLight", &R::ambientLight);
  c.template Enum<AmbientMode>("ambientMode", &R::ambientMode,
                               {{"Flat", AmbientMode::Flat}, {"SkyAndGround", AmbientMode::SkyAndGround}});
  c.template Field<Color>("ambientSkyColor", &R::ambientSkyColor);
  c.template Field<Color>("ambientGroundColor", &R::ambientGroundColor);
  c.template Field<bool>("fog", &R::fog);
  c.template Enum<FogMode>("fogMode", &R::fogMode,
                           {{"Linear", FogMode::Linear},
                            {"Exponential", FogMode::Exponential},
                            {"ExponentialSquared", FogMode::ExponentialSquared}});
  c.template Field<Color>("fogColor", &R::fogColor);
  c.template Field<float>("fogDensity", &R::fogDensity);
  c.template Field<float>("fogStartDistance", &R::fogStartDistance);
  c.template Field<float>("fogEndDistance", &R::fogEndDistance);
  c.template Field<Color>("skyColor", &R::skyColor);
  c.template Field<Color>("horizonColor", &R::horizonColor);
  c.template Field<Color>("groundColor", &R::groundColor);
});

}  // namespace eng
