// The web addresses the achievements screen and the link window open, read
// from content/links.json (docs/achievements.md), and the one way they are
// opened: through the device's browser, http and https only.
#pragma once

#include <array>
#include <string>

namespace eng {
class World;
}

namespace game {

struct LinkSettings {
  std::string shareHost;                            // "https://host" of the share page, no path
  std::array<std::string, 10> achievementPictures;  // picture link of achievement 1 .. 10
  std::string pageLink;                             // the link window's page
};

// Reads and checks a links file: "" or an error naming the file and the key.
// Every address must be an absolute http or https address; `settings` is
// left untouched on an error.
[[nodiscard]] std::string ReadLinkSettings(const std::string& path, LinkSettings& settings);
// The same from text already in memory; `label` names it in errors.
[[nodiscard]] std::string ParseLinkSettings(const std::string& text, const std::string& label, LinkSettings& settings);
// <content root>/links.json of the world's content.
std::string LinkSettingsPath(eng::World& world);

// Percent-encodes everything but the unreserved characters (letters, digits,
// - . _ ~), so that `text` travels as one query value: its own ? & = # and
// / arrive as part of the value, not as parameters of their own.
std::string EncodeQueryValue(const std::string& text);

// The share page for a picture: <host>/sharer/sharer.php?u=<picture, encoded as one value>.
std::string ShareAddress(const std::string& host, const std::string& picture);

// True for "http://..." and "https://..." (scheme in any case) with something after the slashes.
bool IsWebAddress(const std::string& url);

// Opens `url` in the device's browser when it is a web address; anything
// else (the empty address included) opens nothing. Returns whether it opened.
bool OpenWebAddress(eng::World& world, const std::string& url);

}  // namespace game
