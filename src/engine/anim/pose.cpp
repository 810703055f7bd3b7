// Mixing sampled clips into one pose and writing it to the parts.
//
// Each part property (position, rotation, scale of one path) is mixed on its
// own, so a clip on a higher layer that only moves the tail leaves the legs to
// the walk clip below it. Per property and layer, from the highest layer
// down: the layer's weights (scaled down if they add up to more than 1) take
// their share of what is left; the rest goes to the layers below. The result
// is divided by the total weight taken, so a single clip at weight 0.5 still
// drives its parts fully, and a cross-fade at weights 0.3 / 0.7 is a true mix.
// Rotations are mixed as quaternions (each key is made from its Euler angles,
// which are interpolated per angle first, so a clip can spin a part through
// 360 degrees).
#include <algorithm>

#include "engine/animation.h"

namespace eng {

void PoseMixer::Begin() {
  parts_.clear();
  layer_.clear();
}

void PoseMixer::BeginLayer() { layer_.clear(); }

void PoseMixer::Add(const Clip& clip, float time, float weight) {
  if (!(weight > 0)) return;
  layer_.push_back({&clip, time, weight});
  for (auto& c : clip.curves) {
    Part& part = parts_[c.path];
    if (!c.position.empty()) part.position.layer_sum += weight;
    if (!c.rotation.empty() || !c.orientation.empty()) part.rotation.layer_sum += weight;
    if (!c.scale.empty()) part.scale.layer_sum += weight;
  }
}

// Each state's share: its weight, normalised when the layer is over-full,
// times what the higher layers left.
void PoseMixer::Accumulate(Property& p, const Entry& e, const Vec3& value) {
  float w = e.weight * p.remaining / std::max(p.layer_sum, 1.0f);
  p.sum += value * w;
}

void PoseMixer::Accumulate(Property& p, const Entry& e, Quat q) {
  float w = e.weight * p.remaining / std::max(p.layer_sum, 1.0f);
  if (glm::dot(p.rot_sum, q) < 0) q = -q;
  p.rot_sum += q * w;
}

void PoseMixer::EndLayer() {
  for (auto& e : layer_)
    for (auto& c : e.clip->curves) {
      Part& part = parts_[c.path];
      if (!c.position.empty()) Accumulate(part.position, e, Clip::SampleKeys(c.position, e.time));
      if (!c.rotation.empty())
        Accumulate(part.rotation, e, Euler(Clip::SampleKeys(c.rotation, e.time)));
      else if (!c.orientation.empty())
        Accumulate(part.rotation, e, Clip::SampleKeys(c.orientation, e.time));
      if (!c.scale.empty()) Accumulate(part.scale, e, Clip::SampleKeys(c.scale, e.time));
    }
  for (auto& [path, part] : parts_)
    for (Property* p : {&part.position, &part.rotation, &part.scale}) {
      p->remaining -= p->remaining * std::min(p->layer_sum, 1.0f);
      p->layer_sum = 0;
    }
  layer_.clear();
}

void PoseMixer::Write(SceneObject& root, Log& log, const std::string& who) {
  for (auto& [path, part] : parts_) {
    float pos_w = 1 - part.position.remaining;
    float rot_w = 1 - part.rotation.remaining;
    float scale_w = 1 - part.scale.remaining;
    if (pos_w <= 0 && rot_w <= 0 && scale_w <= 0) continue;

    SceneObject* target = nullptr;
    if (path.empty()) {
      target = &root;
    } else {
      auto it = resolved_.find(path);
      if (it != resolved_.end()) target = it->second.Get();
      if (!target) {
        target = root.FindChild(path);
        if (target) {
          resolved_[path] = target;
        } else {
          if (missing_reported_.insert(path).second)
            log.Line(who + ": no part \"" + path + "\" under " + root.name + " to animate");
          continue;
        }
      }
    }
    Transform& t = target->transform();
    if (pos_w > 0) t.localPosition = part.position.sum / pos_w;
    if (rot_w > 0 && glm::dot(part.rotation.rot_sum, part.rotation.rot_sum) > 0)
      t.localRotation = glm::normalize(part.rotation.rot_sum);
    if (scale_w > 0) t.localScale = part.scale.sum / scale_w;
  }
}

}  // namespace eng
