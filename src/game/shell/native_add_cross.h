// The cross-promotion tile of the main menu: every 5 seconds, from its first
// frame on, it shows a picture drawn at random from AllSprites (a repeat is
// allowed) and remembers the link at the same index of AllURL; a tap on the
// tile (a button bound to OpenURL) opens that link. An empty picture list
// changes nothing. The pictures and links come from content/promotion.json
// through the menu scene generator (docs/shell.md).
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/gui.h"
#include "engine/ref.h"

namespace eng {
class Image;
}

namespace game {

class NativeAddCross : public eng::Component {
 public:
  // ---- designer fields ----
  eng::Ref<eng::Image> ImageObj;            // the tile
  std::vector<eng::TexturePtr> AllSprites;  // the pictures
  std::vector<std::string> AllURL;          // the link of each picture, same index

  void OnFirstFrame() override;

  // ---- operations ----
  void ChangeNativeAdd();
  void OpenURL();

  // The link of the picture shown now.
  const std::string& currentUrl() const { return url; }

 private:
  std::string url;
};

}  // namespace game
