// The link window: a centred picture with a close button and two link
// buttons, drawn in the immediate-mode GUI in front of the showcase controls
// (depth -10). The menu showcase's about button finds the active object
// "Window" and toggles it with Change(). Position and buttons are fixed
// before the first frame.
//
// game::Window and game::Button are this window's own; they are not the
// engine's canvas widgets (eng::Button) nor its window (eng::Window).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/gui.h"
#include "engine/math.h"

namespace eng {
class Texture;
}

namespace game {

// One link button of the window.
struct Button {
  Button(eng::Rect rect_, std::string url_, std::string skin_)
      : rect(rect_), url(std::move(url_)), skin(std::move(skin_)) {}
  eng::Rect rect;    // relative to the window's top-left corner
  std::string url;   // opened when pressed ("" opens nothing)
  std::string skin;  // the name of its style in the window's skin
};

class Window : public eng::Component {
 public:
  static constexpr int kDepth = -10;

  // ---- designer fields ----
  std::shared_ptr<eng::Texture> texture;
  eng::Vec2 size{0, 0};
  bool startActive = false;
  eng::Vec2 buttonPosition{0, 0};  // the close button, from the window's top-left corner
  eng::Skin skin;                  // styles "close", "pageLink", "assetLink"

  void OnFirstFrame() override;
  void OnGuiPass() override;

  // ---- operations ----
  void Show() { isActive = true; }
  void Hide() { isActive = false; }
  void Change() { isActive = !isActive; }

  // ---- read by tests ----
  bool open() const { return isActive; }
  eng::Vec2 topLeft() const { return position; }
  const std::vector<Button>& linkButtons() const { return buttons; }
  eng::Rect ScreenRect(const Button& b) const {
    return {position.x + b.rect.x, position.y + b.rect.y, b.rect.width, b.rect.height};
  }

 private:
  const eng::Style& Style(const std::string& name) const;

  eng::Vec2 position{0, 0};
  bool isActive = false;
  std::vector<Button> buttons;
};

}  // namespace game
