// A small world-aligned radar drawn in every GUI pass: a background disc of
// rings (broad bands, or a translucent disc with thin rings; or a designer
// texture, or nothing), a blip for each active object of up to four watched
// tags within range of the centre object (3 x 3 squares, or larger blips of
// a shape per group, so groups are told apart without their colours), and an
// optional centre mark. World +x is screen right and world +z screen up,
// whichever way the centre object faces.
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace eng {
class Texture;
}

namespace game {

class NewradarSystem : public eng::Component {
 public:
  enum class RadarTypes { Textured = 0, Round = 1, Transparent = 2 };
  enum class RadarLocations {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    BottomLeft = 3,
    BottomCenter = 4,
    BottomRight = 5,
    Left = 6,
    Center = 7,
    Right = 8,
    Custom = 9,
  };

  // The shape of a blip: its pixels outside the shape are clear. Every shape
  // but Square gets a one-pixel outline that stands out from its colour.
  enum class BlipShapes { Square = 0, Circle = 1, Triangle = 2, Diamond = 3, Ring = 4 };
  // Bands: four broad bands, A and B by turns. Thin: a disc of B with thin
  // rings of A at a quarter, a half, three quarters and the edge, clear
  // outside it; A and B keep their alpha.
  enum class RingStyles { Bands = 0, Thin = 1 };

  // ---- designer fields (colour channels above 1 saturate in the textures) ----
  RadarLocations radarLocation = RadarLocations::BottomCenter;
  eng::Vec2 radarLocationCustom{0, 0};  // centre in pixels for Custom
  RadarTypes radarType = RadarTypes::Round;
  eng::Color radarBackgroundA{255, 255, 0, 1};  // outer and third ring
  eng::Color radarBackgroundB{0, 255, 255, 1};  // second ring and inner disc
  std::shared_ptr<eng::Texture> radarTexture;   // Textured; replaced by the rings otherwise
  float radarSize = 0.2f;                       // width as a fraction of the screen width
  float radarZoom = 0.6f;                       // pixels per world unit
  bool radarCenterActive = false;
  eng::Color radarCenterColor{255, 255, 255, 1};
  std::string radarCenterTag;
  bool radarBlip1Active = false;
  eng::Color radarBlip1Color{0, 0, 255, 1};
  std::string radarBlip1Tag;
  bool radarBlip2Active = false;
  eng::Color radarBlip2Color{0, 255, 0, 1};
  std::string radarBlip2Tag;
  bool radarBlip3Active = false;
  eng::Color radarBlip3Color{255, 0, 0, 1};
  std::string radarBlip3Tag;
  bool radarBlip4Active = false;
  eng::Color radarBlip4Color{255, 0, 255, 1};
  std::string radarBlip4Tag;
  RingStyles radarRingStyle = RingStyles::Bands;
  int radarRingPixels = 2;    // Thin: the rings' width
  int radarBlipPixels = 3;    // a blip's side
  int radarCenterPixels = 3;  // the centre mark's side
  BlipShapes radarCenterShape = BlipShapes::Square;
  BlipShapes radarBlip1Shape = BlipShapes::Square;
  BlipShapes radarBlip2Shape = BlipShapes::Square;
  BlipShapes radarBlip3Shape = BlipShapes::Square;
  BlipShapes radarBlip4Shape = BlipShapes::Square;

  void OnFirstFrame() override;
  void OnGuiPass() override;

  // ---- read by tests ----
  int radarWidth() const { return _radarWidth; }
  eng::Vec2 radarCenter() const { return _radarCenter; }
  eng::SceneObject* centerObject() const { return _centerObject.Get(); }
  // Blips farther than this (world units, 3-D) are not drawn.
  double Range() const;
  const std::shared_ptr<eng::Texture>& blipTexture(int group) const;  // 0: the centre mark, 1..4: groups
  // Fills a disc of radius r about (cx, cy); no apply.
  static void DrawFilledCircle(eng::Texture& tex, int cx, int cy, int r, eng::Color c);
  // Whether pixel (x, y) of an n x n blip (y = 0 the bottom row) lies in `shape`.
  static bool InShape(BlipShapes shape, int x, int y, int n);

 private:
  void setRadarLocation();
  void CreateBlipTexture(eng::Texture& tex, eng::Color c);
  // An n x n blip of `shape` in colour c, with its outline.
  static std::shared_ptr<eng::Texture> ShapedBlip(BlipShapes shape, int n, eng::Color c, const char* name);
  void CreateThinRings(eng::Texture& tex, eng::Color a, eng::Color b) const;
  void CreateRoundTexture(eng::Texture& tex, eng::Color a, eng::Color b);
  void drawBlip(eng::SceneObject& go, const std::shared_ptr<eng::Texture>& blipTexture);

  eng::Ref<eng::SceneObject> _centerObject;
  int _radarWidth = 0;
  int _radarHeight = 0;
  eng::Vec2 _radarCenter{0, 0};
  std::shared_ptr<eng::Texture> _radarCenterTexture;
  std::shared_ptr<eng::Texture> _radarBlip1Texture;
  std::shared_ptr<eng::Texture> _radarBlip2Texture;
  std::shared_ptr<eng::Texture> _radarBlip3Texture;
  std::shared_ptr<eng::Texture> _radarBlip4Texture;
};

}  // namespace game
