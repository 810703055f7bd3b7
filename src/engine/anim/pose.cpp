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
//
// Clips are bound once: a curve knows its part by index, and the parts sit in
// one flat list, written in the order of their paths (the order a missing
// part is reported in).
#include <algorithm>

#include "engine/animation.h"

namespace eng {

int PoseMixer::Bind(std::shared_ptr<const Clip> clip) {
  for (size_t b = 0; b < bindings_.size(); ++b)
    if (bindings_[b].clip == clip) return static_cast<int>(b);
  Binding binding;
  bool new_parts = false;
  for (const ClipCurve& c : clip->curves) {
    int index = -1;
    for (size_t p = 0; p < parts_.size(); ++p)
      if (parts_[p].path == c.path) {
        index = static_cast<int>(p);
        break;
      }
    if (index < 0) {
      index = static_cast<int>(parts_.size());
      parts_.push_back({});
      parts_.back().path = c.path;
      new_parts = true;
    }
    binding.part_of_curve.push_back(index);
  }
  if (new_parts) {
    write_order_.resize(parts_.size());
    for (size_t p = 0; p < parts_.size(); ++p) write_order_[p] = static_cast<int>(p);
    std::sort(write_order_.begin(), write_order_.end(), [this](int a, int b) {
      return parts_[static_cast<size_t>(a)].path < parts_[static_cast<size_t>(b)].path;
    });
  }
  binding.hints.resize(binding.part_of_curve.size());
  binding.clip = std::move(clip);
  bindings_.push_back(std::move(binding));
  return static_cast<int>(bindings_.size() - 1);
}

void PoseMixer::Begin() {
  for (Part& part : parts_) part.position = part.rotation = part.scale = Property{};
  layer_.clear();
}

void PoseMixer::BeginLayer() { layer_.clear(); }

void PoseMixer::Add(int binding, float time, float weight) {
  if (!(weight > 0)) return;
  layer_.push_back({binding, time, weight});
  const Binding& b = bindings_[static_cast<size_t>(binding)];
  const std::vector<ClipCurve>& curves = b.clip->curves;
  for (size_t i = 0; i < curves.size(); ++i) {
    const ClipCurve& c = curves[i];
    Part& part = parts_[static_cast<size_t>(b.part_of_curve[i])];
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
  for (const Entry& e : layer_) {
    Binding& b = bindings_[static_cast<size_t>(e.binding)];
    const std::vector<ClipCurve>& curves = b.clip->curves;
    for (size_t i = 0; i < curves.size(); ++i) {
      const ClipCurve& c = curves[i];
      Part& part = parts_[static_cast<size_t>(b.part_of_curve[i])];
      KeyHints& h = b.hints[i];
      if (!c.position.empty()) Accumulate(part.position, e, Clip::SampleKeys(c.position, e.time, h.position));
      if (!c.rotation.empty())
        Accumulate(part.rotation, e, Euler(Clip::SampleKeys(c.rotation, e.time, h.rotation)));
      else if (!c.orientation.empty())
        Accumulate(part.rotation, e, Clip::SampleKeys(c.orientation, e.time, h.rotation));
      if (!c.scale.empty()) Accumulate(part.scale, e, Clip::SampleKeys(c.scale, e.time, h.scale));
    }
  }
  for (Part& part : parts_)
    for (Property* p : {&part.position, &part.rotation, &part.scale}) {
      p->remaining -= p->remaining * std::min(p->layer_sum, 1.0f);
      p->layer_sum = 0;
    }
  layer_.clear();
}

void PoseMixer::Write(SceneObject& root, Log& log, const char* who) {
  for (int index : write_order_) {
    Part& part = parts_[static_cast<size_t>(index)];
    float pos_w = 1 - part.position.remaining;
    float rot_w = 1 - part.rotation.remaining;
    float scale_w = 1 - part.scale.remaining;
    if (pos_w <= 0 && rot_w <= 0 && scale_w <= 0) continue;

    SceneObject* target = nullptr;
    if (part.path.empty()) {
      target = &root;
    } else {
      target = part.target.Get();
      if (!target) {
        target = root.FindChild(part.path);
        if (target) {
          part.target = target;
        } else {
          if (!part.reported_missing) {
            part.reported_missing = true;
            log.Line(std::string(who) + " on " + root.Path() + ": no part \"" + part.path + "\" under " + root.name +
                     " to animate");
          }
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
