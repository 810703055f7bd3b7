// The call-site protocol (see the header). The kit's chain components are
// called by class and operation name; a kit without the chain component asked
// for is a content mistake and is logged once per call.
#include "game/ads/ad_call_site.h"

#include "engine/component.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "game/ads/ad_config.h"

namespace game::ads {

namespace {

struct Target {
  const char* component;
  const char* operation;
};

Target TargetOf(AdAsk ask) {
  switch (ask) {
    case AdAsk::Interstitial:
      return {"AdCallScriptsInterstitialAll", "ShowAllInterstitialAds"};
    case AdAsk::ShowBanners:
      return {"AdCallScriptBannerAll", "ShowAllBannerAds"};
    case AdAsk::HideBanners:
      return {"AdCallScriptBannerAll", "HideAllBannerAds"};
  }
  return {"", ""};
}

}  // namespace

void AskAdKit(eng::World& world, AdAsk ask) {
  eng::SceneObject* kit = world.FindNamed(kKitName);
  if (!kit) return;
  if (!CheckInternetConnectionScript::isInternetConnected(world)) {
    world.log.Line("Put your functionality here");
    return;
  }
  const Target target = TargetOf(ask);
  eng::Component* chain = kit->GetByName(target.component);
  if (!chain || !eng::CallOperation(*chain, target.operation))
    world.log.Line(std::string("ad kit \"") + kKitName + "\" has no " + target.component + "." + target.operation);
}

void AskInterstitialThenBanners(eng::World& world) {
  AskAdKit(world, AdAsk::Interstitial);
  AskAdKit(world, AdAsk::ShowBanners);
}

}  // namespace game::ads
