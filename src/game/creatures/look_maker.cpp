// Every draw comes from world().random in a fixed order (proportions, then
// skin, hair and clothes), so a run with the same seed dresses the same
// people the same way. Skin tones come from one shared palette with a small
// jitter; hair and clothes from each variant's palette. Prepare may be
// called again: the designed scales are remembered only once, so repeated
// looks never compound.
#include "game/creatures/look_maker.h"

#include "engine/reflect.h"
#include "engine/render.h"
#include "engine/world.h"

namespace game {

namespace {

using Parts = std::vector<eng::Ref<eng::SceneObject>>;

// Both variants carry the same fields, declared on their shared base.
template <class T>
void Describe(eng::ClassBuilder<T>& c) {
  // The address of an inherited field has the type of a pointer into LookMaker, whichever variant
  // T is, so each is cast to a pointer into T, the class being registered.
  c.Field("body", static_cast<eng::Ref<eng::SceneObject> T::*>(&LookMaker::body));
  c.Field("skinParts", static_cast<Parts T::*>(&LookMaker::skinParts));
  c.Field("hairParts", static_cast<Parts T::*>(&LookMaker::hairParts));
  c.Field("topParts", static_cast<Parts T::*>(&LookMaker::topParts));
  c.Field("bottomParts", static_cast<Parts T::*>(&LookMaker::bottomParts));
  c.Op("Prepare", &T::Prepare);
  c.Op("Randomize", &T::Randomize);
  c.Op("Finish", &T::Finish);
}

const std::vector<eng::Color>& SkinTones() {
  static const std::vector<eng::Color> tones = {{0.98f, 0.84f, 0.72f}, {0.94f, 0.76f, 0.62f}, {0.85f, 0.64f, 0.48f},
                                                {0.72f, 0.52f, 0.38f}, {0.55f, 0.38f, 0.26f}, {0.38f, 0.26f, 0.18f}};
  return tones;
}

void Paint(const std::vector<eng::Ref<eng::SceneObject>>& parts, eng::Color color) {
  for (const auto& part : parts)
    if (part)
      if (auto* renderer = part->Get<eng::MeshView>()) renderer->material().color = color;
}

}  // namespace

static const bool kRegisteredFemale =
    eng::RegisterComponent<FemaleLookMaker>("FemaleLookMaker", [](auto& c) { Describe(c); });
static const bool kRegisteredMale =
    eng::RegisterComponent<MaleLookMaker>("MaleLookMaker", [](auto& c) { Describe(c); });

const LookMaker::Ranges& FemaleLookMaker::ranges() const {
  // The values are matched to Ranges by position: height 0.9 to 1.04, girth 0.88 to 1.05, hair 1.0
  // to 2.2, then the hair, top and bottom palettes. Reordering the float fields there would still
  // compile but swap their meaning here.
  static const Ranges r{
      0.9f,
      1.04f,
      0.88f,
      1.05f,
      1.0f,
      2.2f,
      {{0.1f, 0.07f, 0.05f}, {0.35f, 0.2f, 0.1f}, {0.85f, 0.7f, 0.4f}, {0.6f, 0.25f, 0.1f}, {0.2f, 0.2f, 0.22f}},
      {{0.85f, 0.2f, 0.3f},
       {0.95f, 0.75f, 0.2f},
       {0.3f, 0.6f, 0.85f},
       {0.6f, 0.3f, 0.7f},
       {0.95f, 0.95f, 0.92f},
       {0.2f, 0.65f, 0.45f}},
      {{0.15f, 0.2f, 0.4f}, {0.12f, 0.12f, 0.14f}, {0.55f, 0.45f, 0.35f}, {0.7f, 0.2f, 0.25f}}};
  return r;
}

const LookMaker::Ranges& MaleLookMaker::ranges() const {
  static const Ranges r{0.95f,
                        1.12f,
                        0.95f,
                        1.25f,
                        0.4f,
                        1.0f,
                        {{0.08f, 0.06f, 0.05f}, {0.3f, 0.18f, 0.1f}, {0.5f, 0.5f, 0.5f}, {0.75f, 0.6f, 0.35f}},
                        {{0.2f, 0.35f, 0.6f},
                         {0.8f, 0.8f, 0.78f},
                         {0.3f, 0.5f, 0.3f},
                         {0.65f, 0.15f, 0.15f},
                         {0.95f, 0.6f, 0.2f},
                         {0.25f, 0.25f, 0.28f}},
                        {{0.12f, 0.15f, 0.3f}, {0.2f, 0.2f, 0.2f}, {0.45f, 0.38f, 0.28f}, {0.3f, 0.32f, 0.25f}}};
  return r;
}

// ---------------------------------------------------------------------------
// Operations

void LookMaker::Prepare() {
  if (!prepared_) {
    // Finish overwrites these scales, so they are read only on the first call. A designed height
    // of 2 drawn at 1.1 becomes 2.2; reading that back would turn the next 1.1 into 2.42.
    if (body) body_scale_ = body->transform().localScale;
    hair_scales_.clear();
    // An unset part still adds an entry, which keeps hair_scales_ index for index with hairParts.
    for (const auto& part : hairParts) hair_scales_.push_back(part ? part->transform().localScale : eng::Vec3(1, 1, 1));
  }
  prepared_ = true;
}

void LookMaker::Randomize() {
  const Ranges& r = ranges();
  eng::Random& random = world().random;
  // A look takes 19 calls to Between: three here, then one index and three channel offsets in each
  // of the four Picks. Adding or removing one shifts every later draw from the same seed.
  look_.height = random.Between(r.heightMin, r.heightMax);
  look_.girth = random.Between(r.girthMin, r.girthMax);
  look_.hairLength = random.Between(r.hairMin, r.hairMax);
  look_.skin = Pick(SkinTones(), 0.03f);
  look_.hair = Pick(r.hairColors, 0.05f);
  look_.top = Pick(r.topColors, 0.08f);
  look_.bottom = Pick(r.bottomColors, 0.05f);
}

void LookMaker::Finish() {
  if (!prepared_) Prepare();
  if (body) body->transform().localScale = body_scale_ * eng::Vec3(look_.girth, look_.height, look_.girth);
  // The second bound covers parts added to hairParts after Prepare: they have no remembered scale,
  // so they are coloured below but not resized.
  for (size_t i = 0; i < hairParts.size() && i < hair_scales_.size(); ++i)
    if (hairParts[i]) {
      eng::Vec3 s = hair_scales_[i];
      s.y *= look_.hairLength;
      hairParts[i]->transform().localScale = s;
    }
  Paint(skinParts, look_.skin);
  Paint(hairParts, look_.hair);
  Paint(topParts, look_.top);
  Paint(bottomParts, look_.bottom);
}

eng::Color LookMaker::Pick(const std::vector<eng::Color>& palette, float jitter) {
  eng::Random& random = world().random;
  // Indexing relies on the integer Between leaving out its upper bound, so six tones give 0 to 5,
  // and on the palette not being empty.
  const eng::Color base = palette[random.Between(0, static_cast<int>(palette.size()))];
  // Each channel gets its own offset, so the hue can shift as well as the brightness. The clamp
  // matters near the ends: 0.98 plus 0.03 is held at 1.
  auto vary = [&](float v) { return eng::Clamp01(v + random.Between(-jitter, jitter)); };
  // Separate declarators run left to right, which fixes the draw order as red, green, blue; as
  // plain function arguments their order would be unspecified.
  const float r = vary(base.r), g = vary(base.g), b = vary(base.b);
  return {r, g, b, 1};
}

}  // namespace game
