// The street people's look maker, in a female and a male variant: random
// body proportions and skin, hair and clothes colours drawn from the
// world's seeded random numbers, so that two people spawned in a row look
// different and the same seed gives the same street.
//
//   Prepare()    finds the parts and remembers their designed scales
//   Randomize()  draws a new look (nothing is shown yet)
//   Finish()     puts the look on the parts
//
// The parts are the person's child objects, given by path in the designer
// fields; each needs a MeshView to be coloured (it gets its own material).
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace game {

struct Look {
  float height = 1;  // scale of the body's height
  float girth = 1;   // scale of the body's width and depth
  float hairLength = 1;
  eng::Color skin, hair, top, bottom;
  bool operator==(const Look&) const = default;
};

class LookMaker : public eng::Component {
 public:
  // ---- designer fields ----
  eng::Ref<eng::SceneObject> body;                    // scaled by the proportions
  std::vector<eng::Ref<eng::SceneObject>> skinParts;  // head, hands
  std::vector<eng::Ref<eng::SceneObject>> hairParts;
  std::vector<eng::Ref<eng::SceneObject>> topParts;     // shirt, dress, arms
  std::vector<eng::Ref<eng::SceneObject>> bottomParts;  // trousers, skirt, legs

  void Prepare();
  void Randomize();
  void Finish();

  const Look& look() const { return look_; }
  bool prepared() const { return prepared_; }

 protected:
  // What tells the variants apart.
  struct Ranges {
    float heightMin, heightMax;
    float girthMin, girthMax;
    float hairMin, hairMax;
    std::vector<eng::Color> hairColors;
    std::vector<eng::Color> topColors;
    std::vector<eng::Color> bottomColors;
  };
  virtual const Ranges& ranges() const = 0;

 private:
  eng::Color Pick(const std::vector<eng::Color>& palette, float jitter);

  Look look_;
  bool prepared_ = false;
  eng::Vec3 body_scale_{1, 1, 1};
  std::vector<eng::Vec3> hair_scales_;
};

class FemaleLookMaker : public LookMaker {
 protected:
  const Ranges& ranges() const override;
};

class MaleLookMaker : public LookMaker {
 protected:
  const Ranges& ranges() const override;
};

}  // namespace game
