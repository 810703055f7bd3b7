// How any screen of the game asks for an advertisement. One function, so the
// missions, menus and shell never talk to a network themselves:
//
//   1. find the active scene object "AdCallScriptPrefab" (the ad kit); none: done,
//      nothing logged (the kit is off while there is no connection);
//   2. with a connection, call the kit's chain component;
//   3. without one, log "Put your functionality here".
//
// The kit's chains are reached through their registered operations, so a
// caller needs none of the ad code's headers. A caller that also loads a
// scene in the same handler loads first and asks for the ad after.
#pragma once

namespace eng {
class World;
}

namespace game::ads {

enum class AdAsk {
  Interstitial,  // AdCallScriptsInterstitialAll.ShowAllInterstitialAds()
  ShowBanners,   // AdCallScriptBannerAll.ShowAllBannerAds()
  HideBanners,   // AdCallScriptBannerAll.HideAllBannerAds()
};

// The object name every call site looks the kit up by.
inline constexpr const char* kKitName = "AdCallScriptPrefab";

// Runs the three steps above for one request.
void AskAdKit(eng::World& world, AdAsk ask);

// The interstitial first, then the banners: what a screen that wants both does.
void AskInterstitialThenBanners(eng::World& world);

}  // namespace game::ads
