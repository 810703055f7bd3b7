// The street's small pieces, which make it look alive and touch none of the
// mission rules:
//
//   DESTROYER          removes whatever walks into its volume
//   poses              a standing person holds one of seventeen poses
//   RagDoll            a person goes limp after a random 1 to 4 s
//   RandomGirlHandler  shows one of three people
//   CatLocations       starts its object at a random one of several places
//   StrollAhead        walks a street person straight on while a clip plays
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

namespace game {

class DESTROYER : public eng::Component {
 public:
  void OnZoneEnter(eng::Shape& other) override;
};

class poses : public eng::Component {
 public:
  int pose = 1;  // 1 to 17

  void OnFirstFrame() override;

  static constexpr int kPoseCount = 17;

 private:
  std::array<std::string, kPoseCount> posename = {"pose01", "pose02", "pose03", "pose04", "pose05", "pose06",
                                                  "pose07", "pose08", "pose09", "pose10", "pose11", "pose12",
                                                  "pose13", "pose14", "pose15", "pose16", "pose17"};
};

class RagDoll : public eng::Component {
 public:
  void OnFirstFrame() override;
  void OnFrame() override;

  float delay() const { return time; }
  bool limp() const { return counter > time; }

 private:
  float time = 0;     // delay before going limp, seconds
  float counter = 0;  // seconds since start
};

class RandomGirlHandler : public eng::Component {
 public:
  eng::Ref<eng::SceneObject> girl1, girl2, girl3;  // inactive in the scene

  void OnFirstFrame() override;

  int picked() const { return val; }

 private:
  int val = 0;
};

class CatLocations : public eng::Component {
 public:
  std::vector<eng::Ref<eng::SceneObject>> catLocations;  // possible start places

  void OnFirstFrame() override;
};

class StrollAhead : public eng::Component {
 public:
  float speed = 1.2f;     // units per second along the person's facing
  std::string whileClip;  // walks only while this clip plays on the person's clip player

  void OnFrame() override;
};

}  // namespace game
