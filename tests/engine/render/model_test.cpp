// Models: every shipped .glb reads with the clips the game calls by name and
// faces outwards; broken files are refused naming the file; a placed model
// builds its node tree as scene objects, copies keep their parts, and skinned
// vertices follow their joints.
#include "engine/model.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <set>

#include "engine/animation.h"
#include "render_fixture.h"

using eng::Model;
using eng::ModelAsset;
using eng::SkinView;
using eng::Vec3;
using render_test::ScratchDir;

namespace {

// The content path is a macro that must be defined for the build. The tests read the game's real
// files from it, so changing a shipped model can change their results.
const std::string kContent = CATGAME_CONTENT_DIR;

// Takes the bare model name, without folder or extension.
std::string ModelPath(const std::string& name) { return kContent + "/models/" + name + ".glb"; }

// A file that cannot be opened gives an empty string and no error, so a wrong path shows up only
// in what the caller does with the bytes.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the bytes are on disk before a test
// loads the file.
void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A .glb with its JSON chunk passed through `edit` (padded again to 4 bytes).
std::string EditJson(const std::string& glb, const std::function<void(eng::Json&)>& edit) {
  // A .glb starts with a 12-byte header, then the first chunk's length at byte 12, its type at 16
  // and its JSON text from 20. None of this is checked, so the input has to be a whole,
  // well-formed file.
  uint32_t json_len = 0;
  std::memcpy(&json_len, glb.data() + 12, 4);
  eng::Json j = eng::Json::parse(glb.substr(20, json_len));
  edit(j);
  std::string text = j.dump();
  while (text.size() % 4) text += ' ';
  // What follows the JSON chunk is copied unchanged. It is found with the old length, since the
  // edited text may be longer or shorter.
  std::string rest = glb.substr(20 + json_len);
  std::string out = glb.substr(0, 12);
  uint32_t len = static_cast<uint32_t>(text.size()), type = 0x4E4F534A;
  // The integers are copied as they lie in memory, which matches the format's little-endian order
  // only on a little-endian machine.
  out.append(reinterpret_cast<const char*>(&len), 4).append(reinterpret_cast<const char*>(&type), 4);
  out += text + rest;
  // The total in the header covers every byte, so it is written once the output is complete. The
  // loader compares it with the file, and a stale value would get each edited file refused for its
  // length and not for the edit under test.
  uint32_t total = static_cast<uint32_t>(out.size());
  std::memcpy(out.data() + 8, &total, 4);
  return out;
}

// A .glb whose header gives another container version.
std::string WithVersion(const std::string& glb, uint32_t version) {
  std::string out = glb;
  // The version is the four bytes after the magic. The size does not change, so the header's
  // length stays right and only the version can be objected to.
  std::memcpy(out.data() + 4, &version, 4);
  return out;
}

// ---------------------------------------------------------------------------
// The shipped models

struct ShippedCase {
  // Serves as file name, as the name the loaded model must report and as the test's name, so it
  // may hold only letters, digits and underscores.
  const char* name;
  // Checked both ways: a model marked false must have no skin at all.
  bool skinned;
  std::vector<std::string> clips;  // clips the game plays on it by name
};

// Gives pose01 to pose17. The zero is added below ten only, so 9 becomes pose09 and 10 becomes
// pose10.
std::vector<std::string> Poses() {
  std::vector<std::string> p;
  for (int i = 1; i <= 17; ++i) p.push_back((i < 10 ? "pose0" : "pose") + std::to_string(i));
  return p;
}

// The first list is taken by value, so it can be extended and returned without touching the
// caller's.
std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The placed-model test gives this same list to a player and then plays "cat_run" from it, so that
// name has to stay.
const std::vector<std::string> kCatClips = {"cat_run", "cat_idle", "cat_jump", "A_idle", "A_walk"};
const std::vector<std::string> kRatClips = {"rat_walk", "rat_idle", "rat_death"};
const std::vector<std::string> kDogClips = {"dog_run", "dog_bite", "dog_walk"};

class ShippedModel : public ::testing::TestWithParam<ShippedCase> {};

// Runs once for each entry in the list below. The checks on which later steps depend are ASSERTs
// and end the case; the others let it go on, so one run can report several faults in a model.
TEST_P(ShippedModel, ReadsWithItsClipsAndFacesOutwards) {
  const ShippedCase& c = GetParam();
  std::string err;
  auto m = ModelAsset::Load(ModelPath(c.name), &err);
  ASSERT_TRUE(m) << err;
  EXPECT_EQ(m->name, c.name);
  ASSERT_FALSE(m->meshes.empty());
  EXPECT_EQ(!m->skins.empty(), c.skinned);
  for (const std::string& clip : c.clips) {
    auto found = m->FindClip(clip);
    ASSERT_TRUE(found) << c.name << " has no clip " << clip;
    EXPECT_GT(found->length, 0) << clip;
    // Every curve moves a node of the model.
    for (auto& curve : found->curves) {
      bool is_node = false;
      // Whole paths are compared, not bare names, because two nodes in different branches may
      // share a name.
      for (size_t n = 0; n < m->nodes.size(); ++n) is_node |= m->NodePath(static_cast<int>(n)) == curve.path;
      EXPECT_TRUE(is_node) << clip << " moves " << curve.path << ", which is not a node";
    }
  }
  EXPECT_GT(m->MemoryBytes(), 0u);
  // The comparison is strict, so a model with no height at all fails, even a road or paving piece.
  EXPECT_LT(m->boundsMin().y, m->boundsMax().y);

  // Each triangle's corners, in order, face the way its normals point.
  for (auto& prims : m->meshes)
    for (auto& p : prims) {
      const eng::Mesh& mesh = *p.mesh;
      // The triangle loop indexes normals with vertex numbers, so a shorter list must end the test
      // here.
      ASSERT_EQ(mesh.normals.size(), mesh.vertices.size());
      if (c.skinned) {
        ASSERT_EQ(mesh.joints.size(), mesh.vertices.size());
        // The four weights of a vertex must add up to 1, or blending the joint matrices would
        // scale the vertex towards or away from the origin.
        for (auto& w : mesh.weights) EXPECT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-3f);
      }
      size_t inward = 0, counted = 0;
      // Writing the bound as t + 2 < size avoids unsigned wrap-around on an empty list and ignores
      // a leftover of one or two indices.
      for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1], d = mesh.triangles[t + 2];
        // The cross product of two edges points to the side from which the corners run
        // anticlockwise, so swapping two corners flips it.
        Vec3 face = glm::cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[d] - mesh.vertices[a]);
        // The length is twice the triangle's area. Slivers this thin have no dependable direction
        // and are left out, and the check that counted is above zero stops a mesh of nothing but
        // slivers from passing.
        if (glm::length(face) < 1e-7f) continue;
        ++counted;
        // Only the sign matters, so the sum of the three normals need not be averaged or
        // normalised.
        if (glm::dot(face, mesh.normals[a] + mesh.normals[b] + mesh.normals[d]) < 0) ++inward;
      }
      EXPECT_GT(counted, 0u);
      EXPECT_EQ(inward, 0u) << c.name << ": " << inward << " of " << counted << " triangles face inwards";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, ShippedModel,
    ::testing::Values(
        ShippedCase{"cat_ginger", true, kCatClips}, ShippedCase{"cat_black", true, kCatClips},
        ShippedCase{"cat_siamese", true, kCatClips}, ShippedCase{"cat_tabby", true, kCatClips},
        ShippedCase{"rat_black", true, kRatClips}, ShippedCase{"rat_brown", true, kRatClips},
        ShippedCase{"rat_gray", true, kRatClips}, ShippedCase{"rat_white", true, kRatClips},
        ShippedCase{"dog_dark", true, kDogClips}, ShippedCase{"dog_tan", true, kDogClips},
        ShippedCase{"woman_a", true, With({"TPF_walk", "person_idle"}, Poses())},
        ShippedCase{"woman_b", true, With({"TPF_walk", "person_idle"}, Poses())},
        ShippedCase{"man_a", true, With({"TPM_walk", "person_idle"}, Poses())},
        ShippedCase{"man_b", true, With({"TPM_walk", "person_idle"}, Poses())},
        ShippedCase{"girl", true, {"girl_idle", "girl_walk", "girl_wave"}}, ShippedCase{"road_straight", false, {}},
        ShippedCase{"road_crossing", false, {}}, ShippedCase{"road_junction", false, {}},
        ShippedCase{"pavement", false, {}}, ShippedCase{"pavement_corner", false, {}},
        ShippedCase{"building_low", false, {}}, ShippedCase{"building_mid", false, {}},
        ShippedCase{"building_tall", false, {}}, ShippedCase{"building_narrow", false, {}},
        ShippedCase{"building_shop", false, {}}, ShippedCase{"shop_front", false, {}}, ShippedCase{"garage", false, {}},
        ShippedCase{"park_tree", false, {}}, ShippedCase{"park_tree_pine", false, {}},
        ShippedCase{"park_bench", false, {}}, ShippedCase{"park_grass", false, {}}, ShippedCase{"hedge", false, {}},
        ShippedCase{"street_lamp", false, {}}, ShippedCase{"street_bin", false, {}}, ShippedCase{"car_red", false, {}},
        ShippedCase{"car_blue", false, {}}, ShippedCase{"car_yellow", false, {}},
        ShippedCase{"ContainerLaundry", false, {}}, ShippedCase{"Laundry_detergent", false, {}},
        ShippedCase{"Props", false, {}}, ShippedCase{"Iron_LOD_0", false, {}}, ShippedCase{"Plant_1", false, {}},
        ShippedCase{"Plant_1_LOD_0", false, {}}, ShippedCase{"limp_person", true, {}},
        ShippedCase{"yard_paving", false, {}}, ShippedCase{"brick_wall", false, {}}, ShippedCase{"fence", false, {}},
        ShippedCase{"street_sign", false, {}}, ShippedCase{"planter", false, {}}, ShippedCase{"cloud", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Walking clips move the legs: each leg swings forward and back, the two
// legs of a pair are half a cycle apart, and the legs land in the clip's
// number of beats (a cat's walk puts each paw down on its own beat; a trot
// moves the diagonal pairs together).
struct WalkCase {
  const char* model;
  const char* clip;
  std::vector<std::pair<const char*, const char*>> pairs;  // left and right leg joints
  // Compared with the whole range, so a leg going from -25 to 20 degrees swings 45.
  float swing;                                             // degrees forward to back, at least
  int beats;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in WalkCase's own namespace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.model << " " << c.clip; }

class WalkingClip : public ::testing::TestWithParam<WalkCase> {};

// Turns each leg's curve into a list of angles, takes the sample where the angle is largest as
// that leg's peak, and judges the walk by how the peaks are spread round the cycle.
TEST_P(WalkingClip, SwingsTheLegsInTurn) {
  const WalkCase& c = GetParam();
  std::string err;
  auto m = ModelAsset::Load(ModelPath(c.model), &err);
  ASSERT_TRUE(m) << err;
  auto clip = m->FindClip(c.clip);
  ASSERT_TRUE(clip) << c.model << " has no clip " << c.clip;
  ASSERT_GT(clip->length, 0);
  // Being a multiple of 16 makes the divisions below exact: half a cycle is 24 samples and the
  // tolerance of a sixteenth is 3.
  constexpr int kSamples = 48;
  // The leg's turn forward or back of where it points at rest, in degrees, at each sample.
  auto swing_of = [&](const std::string& joint) {
    // On a missing joint or curve the list goes back empty. GoogleTest's ASSERT macros cannot be
    // used in a lambda that returns a value, so the size checks at the call end the test instead.
    std::vector<float> out;
    int node = -1;
    // The search goes through all nodes, so if several share the name the last one is used.
    for (size_t n = 0; n < m->nodes.size(); ++n)
      if (m->nodes[n].name == joint) node = static_cast<int>(n);
    EXPECT_GE(node, 0) << c.model << " has no joint " << joint;
    if (node < 0) return out;
    const eng::ClipCurve* curve = clip->FindCurve(m->NodePath(node));
    EXPECT_TRUE(curve && !curve->orientation.empty()) << c.clip << " does not turn " << joint;
    // The test is repeated because EXPECT only records the failure, and the lines below would read
    // through a null curve or an empty list of keys.
    if (!curve || curve->orientation.empty()) return out;
    // Along the bone in the model's space, its parents at rest.
    eng::Quat parents{1, 0, 0, 0};
    // Walks from the direct parent up to a root, whose parent is negative, putting each rotation
    // in front. The product therefore runs from the root down, as needed to turn a joint's
    // direction into model space.
    for (int p = m->nodes[node].parent; p >= 0; p = m->nodes[p].parent) parents = m->nodes[p].rotation * parents;
    // The bone is taken to lie along its joint's own y axis.
    const Vec3 rest = parents * (m->nodes[node].rotation * Vec3(0, 1, 0));
    for (int i = 0; i < kSamples; ++i) {
      // Sample i lies at i/48 of the length, so the last is at 47/48. The end itself is left out
      // because in a looping clip it repeats the start and would count one moment twice.
      const float t = clip->length * static_cast<float>(i) / kSamples;
      // The key's rotation takes the place of the node's rest rotation and is not added to it. The
      // parents stay at rest, so a swing of the hips or body does not count towards the leg.
      const Vec3 now = parents * (eng::Clip::SampleKeys(curve->orientation, t) * Vec3(0, 1, 0));
      // Forward and back is the turn about the model's x axis.
      out.push_back(glm::degrees(std::atan2(now.z, -now.y) - std::atan2(rest.z, -rest.y)));
    }
    return out;
  };
  // The sample at which a leg reaches furthest one way.
  auto peak = [](const std::vector<float>& a) {
    // Returns the index of the highest value, the first one if several are equal.
    return static_cast<int>(std::max_element(a.begin(), a.end()) - a.begin());
  };
  std::vector<int> peaks;
  for (auto [left, right] : c.pairs) {
    const auto l = swing_of(left), r = swing_of(right);
    // An empty list means the joint or its curve was not found. Stopping here matters because
    // minmax_element on an empty list returns end iterators, which must not be dereferenced.
    ASSERT_EQ(l.size(), static_cast<size_t>(kSamples));
    ASSERT_EQ(r.size(), static_cast<size_t>(kSamples));
    for (const auto* leg : {&l, &r}) {
      const auto [lo, hi] = std::minmax_element(leg->begin(), leg->end());
      EXPECT_GE(*hi - *lo, c.swing) << (leg == &l ? left : right) << " hardly swings in " << c.clip;
    }
    // Half a cycle apart, give or take a sixteenth (the file's keys are sampled at its own rate).
    const int apart = (peak(r) - peak(l) + kSamples) % kSamples;
    // Adding 48 before the remainder keeps the gap from going negative: peaks at 40 and 16 give
    // (16 - 40 + 48) % 48 = 24, exactly half a cycle. Gaps from 21 to 27 pass.
    EXPECT_LE(std::abs(apart - kSamples / 2), kSamples / 16) << left << " and " << right << " in " << c.clip;
    peaks.push_back(peak(l));
    peaks.push_back(peak(r));
  }
  // Legs whose peaks fall within a sixteenth of the cycle of each other land together.
  std::sort(peaks.begin(), peaks.end());
  int beats = 0;
  for (size_t i = 0; i < peaks.size(); ++i) {
    // Each peak is compared with the one just before it, which works only on the sorted list.
    // Peaks at 2, 14, 26 and 38 give four beats; 2, 3, 26 and 27 give two.
    bool joins_last = i > 0 && peaks[i] - peaks[i - 1] <= kSamples / 16;
    // The cycle is a ring, so the last peak may belong to the first beat. With 1, 24, 25 and 47
    // the last is only 2 samples short of the first on the next round, so it starts no new beat
    // and the count is two.
    bool wraps_to_first = i + 1 == peaks.size() && i > 0 && peaks[0] + kSamples - peaks[i] <= kSamples / 16;
    if (!joins_last && !wraps_to_first) ++beats;
  }
  EXPECT_EQ(beats, c.beats) << c.clip;
}

// Two pairs give four peaks, so a walk that lands each leg alone scores 4, and one that lands legs
// from different pairs together scores 2. The cases with a single pair can score no more than 2.
const std::vector<std::pair<const char*, const char*>> kFourLegs = {{"leg_fL", "leg_fR"}, {"leg_bL", "leg_bR"}};
INSTANTIATE_TEST_SUITE_P(Models, WalkingClip,
                         ::testing::Values(WalkCase{"cat_ginger", "A_walk", kFourLegs, 40, 4},
                                           WalkCase{"cat_tabby", "A_walk", kFourLegs, 40, 4},
                                           WalkCase{"cat_siamese", "A_walk", kFourLegs, 40, 4},
                                           WalkCase{"cat_black", "A_walk", kFourLegs, 40, 4},
                                           WalkCase{"dog_dark", "dog_walk", kFourLegs, 40, 2},
                                           WalkCase{"rat_gray", "rat_walk", kFourLegs, 60, 2},
                                           WalkCase{"woman_a", "TPF_walk", {{"UpperLeg_L", "UpperLeg_R"}}, 40, 2},
                                           WalkCase{"man_a", "TPM_walk", {{"UpperLeg_L", "UpperLeg_R"}}, 40, 2}),
                         [](const auto& info) { return std::string(info.param.model) + "_" + info.param.clip; });

// The four rat colours are told apart: their body colours differ clearly.
TEST(ShippedModels, RatColoursDiffer) {
  std::vector<eng::Color> colors;
  for (const char* name : {"rat_black", "rat_brown", "rat_gray", "rat_white"}) {
    std::string err;
    auto m = ModelAsset::Load(ModelPath(name), &err);
    ASSERT_TRUE(m) << err;
    // Only the first primitive of the first mesh is looked at, so the body has to come first in
    // these files.
    const auto& prim = m->meshes[0][0];
    eng::Color c = prim.material->color;
    if (!prim.mesh->colors.empty()) {  // the colour most vertices carry
      // Each channel is cut into steps of 0.05, so nearly equal shades share one key: 0.52 * 20 =
      // 10.4 becomes 10. Without this, tiny differences would split the body colour into many
      // small groups.
      std::map<std::tuple<int, int, int>, int> count;
      for (auto& v : prim.mesh->colors)
        ++count[{static_cast<int>(v.r * 20), static_cast<int>(v.g * 20), static_cast<int>(v.b * 20)}];
      auto top = std::max_element(count.begin(), count.end(), [](auto& a, auto& b) { return a.second < b.second; });
      auto [r, g, b] = top->first;
      // The step is turned back into a colour and multiplied by the material's: key 10 stands for
      // 0.5, and with a material channel of 0.8 the result is 0.4.
      c = {c.r * r / 20.0f, c.g * g / 20.0f, c.b * b / 20.0f, 1};
    }
    colors.push_back(c);
  }
  for (size_t i = 0; i < colors.size(); ++i)
    for (size_t k = i + 1; k < colors.size(); ++k) {
      // The distance is the sum of the three channel differences. (0.5, 0.4, 0.3) against (0.4,
      // 0.3, 0.3) gives 0.2 and passes.
      float d = std::abs(colors[i].r - colors[k].r) + std::abs(colors[i].g - colors[k].g) +
                std::abs(colors[i].b - colors[k].b);
      EXPECT_GT(d, 0.15f) << "rat colours " << i << " and " << k << " look alike";
    }
}

// ---------------------------------------------------------------------------
// Broken files

struct BrokenCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* label;
  std::function<std::string(const std::string& good)> make;  // the file's bytes from a good one
  // A piece of the expected message that pins down the reason. Without it, a file refused for some
  // other fault would pass as well.
  const char* says;
};

class BrokenModel : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenModel, IsRefusedNamingTheFile) {
  ScratchDir dir("model");
  std::string path = dir / "broken.glb";
  // All cases start from the same skinned and animated model, because several edits reach into its
  // skins and animations. A replacement would need both.
  WriteBytes(path, GetParam().make(ReadBytes(ModelPath("rat_gray"))));
  std::string err;
  EXPECT_FALSE(ModelAsset::Load(path, &err));
  EXPECT_NE(err.find(path), std::string::npos) << err;
  EXPECT_NE(err.find(GetParam().says), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenModel,
    ::testing::Values(
        BrokenCase{"NotGltf", [](const std::string&) { return std::string("hello, not a model at all"); },
                   "cannot be read as glTF"},
        BrokenCase{"Empty", [](const std::string&) { return std::string(); }, "cannot be read as glTF"},
        BrokenCase{"CutShort", [](const std::string& g) { return g.substr(0, g.size() / 2); },
                   "cannot be read as glTF"},
        BrokenCase{"AccessorPastItsBuffer",
                   [](const std::string& g) {
                     return EditJson(g, [](eng::Json& j) { j["accessors"][0]["count"] = 1000000; });
                   },
                   "past the end of their buffer"},
        // A billion values in a small file: refused before anything is sized from the count.
        BrokenCase{"CountOfABillion",
                   [](const std::string& g) {
                     return EditJson(g, [](eng::Json& j) { j["accessors"][1]["count"] = 1000000000; });
                   },
                   "1000000000 values run past the end of their buffer"},
        BrokenCase{"NegativeOffset",
                   [](const std::string& g) {
                     // For bad numbers the message has to give the place in the JSON and the value
                     // found, so that the file can be mended from the message alone.
                     return EditJson(g, [](eng::Json& j) { j["accessors"][0]["byteOffset"] = -4; });
                   },
                   "accessors[0].byteOffset is -4"},
        BrokenCase{"BufferViewMinusOne",
                   [](const std::string& g) {
                     // An index of -1 written in the file must be reported as such. It must not be
                     // taken for a missing bufferView, which has its own message in a case below.
                     return EditJson(g, [](eng::Json& j) { j["accessors"][0]["bufferView"] = -1; });
                   },
                   "accessors[0].bufferView is -1"},
        BrokenCase{"ViewLengthNotWhole",
                   [](const std::string& g) {
                     // The value must appear as 2.5: cutting it to 2 would hide the fault and read
                     // the wrong number of bytes.
                     return EditJson(g, [](eng::Json& j) { j["bufferViews"][0]["byteLength"] = 2.5; });
                   },
                   "bufferViews[0].byteLength is 2.5"},
        BrokenCase{"NoBufferView",
                   [](const std::string& g) {
                     return EditJson(g, [](eng::Json& j) { j["accessors"][0].erase("bufferView"); });
                   },
                   "has no buffer view"},
        BrokenCase{"BufferNamesAnotherFile",
                   [](const std::string& g) {
                     return EditJson(g, [](eng::Json& j) {
                       // The new buffer goes at the end and no view uses it, so the rest of the
                       // file stays valid and the uri alone must cause the refusal. The path is a
                       // device that never ends, so a loader that read it to the end would never
                       // finish.
                       j["buffers"].push_back({{"byteLength", 1024}, {"uri", "/dev/zero"}});
                     });
                   },
                   "names another file"},
        BrokenCase{"HeaderVersion1", [](const std::string& g) { return WithVersion(g, 1); },
                   "binary glTF version 1 (only version 2 is read)"},
        BrokenCase{"HeaderVersion3", [](const std::string& g) { return WithVersion(g, 3); }, "binary glTF version 3"},
        BrokenCase{"HeaderLengthWrong",
                   [](const std::string& g) {
                     std::string out = g;
                     // Only the lowest byte of the stored length changes, while the file keeps its
                     // size. If that byte overflows it wraps round, and the length is still wrong.
                     out[8] = static_cast<char>(out[8] + 4);
                     return out;
                   },
                   "the header gives a length of"},
        BrokenCase{"MeshOfNoAccessor",
                   [](const std::string& g) {
                     // The index is far past the accessor list, so it must be caught before it is
                     // used to look anything up. The joint and clip cases below do the same with
                     // node numbers.
                     return EditJson(
                         g, [](eng::Json& j) { j["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = 9999; });
                   },
                   "mesh 0"},
        BrokenCase{
            "JointThatIsNoNode",
            [](const std::string& g) { return EditJson(g, [](eng::Json& j) { j["skins"][0]["joints"][0] = 999; }); },
            "skin 0"},
        BrokenCase{"ClipOfNoNode",
                   [](const std::string& g) {
                     return EditJson(g,
                                     [](eng::Json& j) { j["animations"][0]["channels"][0]["target"]["node"] = 999; });
                   },
                   "node 999 does not exist"},
        BrokenCase{"UnknownWrap",
                   [](const std::string& g) {
                     return EditJson(g, [](eng::Json& j) { j["animations"][0]["extras"]["wrapMode"] = "Bounce"; });
                   },
                   "wrapMode \"Bounce\""}),
    [](const auto& info) { return std::string(info.param.label); });

// The count is weighed against the bytes behind it before anything is sized
// from it: reading the file must not grow the program by the 12 GB that a
// billion three-float values would take.
TEST(ModelFiles, ACountOfABillionCostsNoMemory) {
  ScratchDir dir("model");
  std::string path = dir / "billion.glb";
  WriteBytes(path,
             EditJson(ReadBytes(ModelPath("rat_gray")), [](eng::Json& j) { j["accessors"][1]["count"] = 1000000000; }));
  // ru_maxrss is the highest memory use so far, in KiB on Linux, and it never falls. Memory that
  // the loader took and gave back before returning is therefore still seen.
  auto peak_kib = [] {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return use.ru_maxrss;
  };
  // Measured after the broken file has been made, so the memory used to edit it is already part of
  // the peak.
  const long before = peak_kib();
  std::string err;
  EXPECT_FALSE(ModelAsset::Load(path, &err));
  EXPECT_NE(err.find("1000000000 values run past the end of their buffer"), std::string::npos) << err;
  // 64 * 1024 KiB is 64 MB, which leaves room for reading the small file itself yet is well over a
  // hundred times less than the 12 GB at stake.
  EXPECT_LT(peak_kib() - before, 64 * 1024) << "the peak grew by more than 64 MB while reading the file";
}

TEST(ModelFiles, MissingAndOutsideNamesAreRefused) {
  std::string err;
  EXPECT_FALSE(ModelAsset::LoadNamed(kContent, "no_such_model", &err));
  EXPECT_NE(err.find("no_such_model.glb"), std::string::npos) << err;
  EXPECT_NE(err.find("no such model file"), std::string::npos) << err;
  // Names are looked up under the models folder, so "../models/cat_ginger" leads back to a file
  // that exists and must be refused for its form. "sub/../../cat" goes down first and only then
  // climbs out.
  for (const char* name : {"", "../models/cat_ginger", "/etc/passwd", "sub/../../cat"}) {
    // Cleared each time, or the message from the name before would satisfy the check below.
    err.clear();
    EXPECT_FALSE(ModelAsset::LoadNamed(kContent, name, &err)) << name;
    EXPECT_FALSE(err.empty()) << name;
  }
}

TEST(ModelFiles, ASceneFieldNamingAMissingModelIsAnError) {
  eng::World world;
  render_test::TestContext ctx{world, kContent};
  auto* m = world.CreateObject("Cat")->Attach<Model>();
  std::string err = render_test::LoadField(*m, "model", "cat_purple", ctx);
  EXPECT_NE(err.find("cat_purple.glb"), std::string::npos) << err;
  // A value of the wrong type must be refused too. After both failures the field is still empty,
  // and Build() answers false when there is no model to build.
  EXPECT_NE(render_test::LoadField(*m, "model", 7, ctx), "");
  EXPECT_FALSE(m->model);
  EXPECT_FALSE(m->Build());
}

TEST(ModelFiles, OneFileIsReadOnceWhileHeld) {
  std::string err;
  auto a = ModelAsset::LoadNamed(kContent, "rat_gray", &err);
  // The name with its extension must lead to the same file. The first result is still held at this
  // point, which is what lets the second call return the same object.
  auto b = ModelAsset::LoadNamed(kContent, "rat_gray.glb", &err);
  ASSERT_TRUE(a) << err;
  // Compares pointers, and since a is known to be set, this also shows that the second load
  // worked.
  EXPECT_EQ(a, b);
}

TEST(ModelFiles, MeshNamesInSceneFields) {
  std::string err;
  EXPECT_TRUE(eng::ModelMeshByName(kContent, "model:park_bench", &err)) << err;
  EXPECT_TRUE(eng::ModelMeshByName(kContent, "model:park_bench#0.0", &err)) << err;
  // The number after # picks a mesh counted from 0. One past the end and one that is no number are
  // told apart by their messages.
  EXPECT_FALSE(eng::ModelMeshByName(kContent, "model:park_bench#3", &err));
  EXPECT_NE(err.find("has no mesh 3"), std::string::npos) << err;
  EXPECT_FALSE(eng::ModelMeshByName(kContent, "model:park_bench#x", &err));
  EXPECT_NE(err.find("with numbers"), std::string::npos) << err;
  EXPECT_FALSE(eng::ModelMeshByName(kContent, "model:nothing_here", &err));
  EXPECT_NE(err.find("nothing_here.glb"), std::string::npos) << err;
}

// ---------------------------------------------------------------------------
// Placing models

class PlacedModel : public ::testing::Test {
 protected:
  // The order matters: Build() needs the loaded model, and the skin exists only among the objects
  // that Build() makes. A failed ASSERT here keeps GoogleTest from running the test body, so the
  // tests may use the pointers unchecked.
  void SetUp() override {
    holder_ = world_.CreateObject("Cat");
    model_ = holder_->Attach<Model>();
    ASSERT_EQ(render_test::LoadField(*model_, "model", "cat_ginger", ctx_), "");
    ASSERT_TRUE(model_->Build());
    skin_ = holder_->GetBelow<SkinView>();
    ASSERT_TRUE(skin_);
  }

  // Largest distance between two vertex lists.
  static float MaxMove(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    // Only the length both lists share is compared, and two lists with nothing in common give 0. A
    // test that expects no movement must check the sizes itself.
    float d = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) d = std::max(d, glm::length(a[i] - b[i]));
    return d;
  }

  // Has to be declared before ctx_, which is built from it, since members are set up in the order
  // they are declared.
  eng::World world_;
  render_test::TestContext ctx_{world_, kContent};
  eng::SceneObject* holder_ = nullptr;
  Model* model_ = nullptr;
  SkinView* skin_ = nullptr;
};

TEST_F(PlacedModel, NodesBecomeObjectsUnderThePlacingObject) {
  const ModelAsset& m = *model_->model;
  for (size_t n = 0; n < m.nodes.size(); ++n) {
    std::string path = m.NodePath(static_cast<int>(n));
    // Parts are looked up by the same path that NodePath gives, which is also what clip curves use
    // to name what they move.
    eng::SceneObject* part = model_->Part(path);
    ASSERT_TRUE(part) << path;
    EXPECT_EQ(part->name, m.nodes[n].name);
  }
  // Only the root nodes are listed in parts; deeper nodes hang below them as children.
  EXPECT_EQ(model_->parts.size(), m.roots.size());
  EXPECT_EQ(skin_->bones.size(), m.skins[0].joints.size());
  // Building again makes nothing new.
  size_t before = holder_->children().size();
  EXPECT_TRUE(model_->Build());
  EXPECT_EQ(holder_->children().size(), before);
}

// A model's clips are its own: the players on its object get them, others
// and the shared library keep the clip files of the same name.
TEST_F(PlacedModel, ClipsStayTheModelsOwn) {
  // The scratch folder gets a clip file with the same name as one of the model's clips but a
  // single curve on "Ear", so the content shows which of the two a player was given.
  ScratchDir content("clips");
  std::filesystem::create_directories(content.path() / "clips");
  std::ofstream(content / "clips/cat_idle.json")
      << R"({"curves": [{"path": "Ear", "position": [{"time": 0, "value": [0, 1, 0]}]}]})";
  auto& library = world_.GetService<eng::ClipService>().library();
  // The root is set before any player asks for a clip, so the library looks in the scratch folder
  // and not in the game's content.
  library.SetContentRoot(content.path().string());
  auto* own = holder_->Attach<eng::ClipPlayer>();
  own->autoPlay = false;
  own->clips = {"cat_idle"};
  // This object has no Model on it or above it, so its player has to fall back to the library.
  auto* box_cat = world_.CreateObject("Box Cat")->Attach<eng::ClipPlayer>();
  box_cat->autoPlay = false;
  box_cat->clips = {"cat_idle"};
  const eng::Clip* from_model = nullptr;
  const eng::Clip* from_file = nullptr;
  // Each player lists one clip, so the loop simply picks up its only state. If there were none,
  // the pointer would stay null and the ASSERT below would stop the test.
  for (auto* s : own->States()) from_model = s->clip();
  for (auto* s : box_cat->States()) from_file = s->clip();
  ASSERT_TRUE(from_model && from_file);
  // The addresses are compared: the player must use the model's clip itself, not an equal one from
  // elsewhere.
  EXPECT_EQ(from_model, model_->model->FindClip("cat_idle").get());
  EXPECT_EQ(from_file->curves.size(), 1u);
  EXPECT_EQ(from_file->curves[0].path, "Ear");
  // A part of the model (below the Model) sees the model's clips too.
  auto* part_player = model_->parts[0]->Attach<eng::ClipPlayer>();
  part_player->autoPlay = false;
  part_player->clips = {"cat_run"};
  EXPECT_TRUE(part_player->Play("cat_run"));
  // State machines take the model's clips the same way.
  auto* machine = holder_->Attach<eng::ClipMachine>();
  machine->states = {{"Run", "cat_run", 1, true}};
  // Capture starts before the machine plays, so that a complaint naming "cat_run" would be among
  // the lines searched at the end.
  world_.log.SetCapture(true);
  std::vector<Vec3> rest = skin_->SkinnedVertices();
  EXPECT_TRUE(machine->Play("Run"));
  // Ten frames of 1/30 s play a third of a second, enough for the pose to leave rest by more than
  // 0.01.
  for (int i = 0; i < 10; ++i) world_.Frame(1.0f / 30);
  EXPECT_GT(MaxMove(skin_->SkinnedVertices(), rest), 0.01f);
  for (const std::string& line : world_.log.captured()) EXPECT_EQ(line.find("cat_run"), std::string::npos) << line;
}

// Other names for a model's clips: a creature written for clip names the
// model does not use plays the model's own clip under its name.
TEST_F(PlacedModel, ClipNamesGiveTheModelsClipsOtherNames) {
  // The first entry gives a new name. The second reuses the name of a clip the model has, to show
  // which of the two wins.
  model_->clipNames = {"cat_trot=cat_run", "cat_idle=cat_run"};
  EXPECT_TRUE(model_->ClipNameProblems().empty());
  EXPECT_EQ(model_->OwnClip("cat_trot").get(), model_->model->FindClip("cat_run").get());
  // The model's own clip wins over another name for it.
  EXPECT_EQ(model_->OwnClip("cat_idle").get(), model_->model->FindClip("cat_idle").get());
  // Neither a prefix nor the target's name on its own is another name.
  EXPECT_EQ(model_->OwnClip("cat_tro"), nullptr);
  // A whole entry is not a name either: only the part before the equals sign may match.
  EXPECT_EQ(model_->OwnClip("cat_trot=cat_run"), nullptr);
  auto* player = holder_->Attach<eng::ClipPlayer>();
  player->autoPlay = false;
  player->clips = {"cat_trot"};
  std::vector<Vec3> rest = skin_->SkinnedVertices();
  EXPECT_TRUE(player->Play("cat_trot"));
  for (int i = 0; i < 10; ++i) world_.Frame(1.0f / 30);
  EXPECT_GT(MaxMove(skin_->SkinnedVertices(), rest), 0.01f);

  struct Bad {
    const char* entry;
    const char* says;
  };
  for (const Bad& bad :
       {Bad{"cat_trot", "is not NAME=CLIP"}, Bad{"=cat_run", "is not NAME=CLIP"}, Bad{"cat_trot=", "is not NAME=CLIP"},
        Bad{"cat_trot=cat_walk", "cat_ginger has no clip \"cat_walk\""}}) {
    // Each bad entry follows a good one. Exactly one problem then shows both that the good entry
    // is not reported and that the bad one is.
    model_->clipNames = {"cat_ok=cat_run", bad.entry};
    std::vector<std::string> problems = model_->ClipNameProblems();
    ASSERT_EQ(problems.size(), 1u) << bad.entry;
    EXPECT_NE(problems[0].find(bad.entry), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find(bad.says), std::string::npos) << problems[0];
  }
  model_->clipNames = {"cat_trot=cat_walk"};
  // Another name whose target does not exist gives null and does not fall back to some other clip.
  EXPECT_EQ(model_->OwnClip("cat_trot"), nullptr);
}

TEST_F(PlacedModel, RestPoseSkinsToTheMeshMovedWithItsObject) {
  // The holder is both moved and turned, so leaving out its matrix or multiplying in the wrong
  // order would shift the vertices and show up.
  holder_->transform().localPosition = {3, 1, -2};
  holder_->transform().localRotation = eng::Euler(0, 90, 0);
  std::vector<Vec3> skinned = skin_->SkinnedVertices();
  // Needed because MaxMove ignores extra vertices, so a short result could otherwise pass.
  ASSERT_EQ(skinned.size(), skin_->mesh->vertices.size());
  // At rest every joint matrix is the holder's world matrix times the skin
  // holder's model-space placement, so vertices land as the mesh placed there.
  eng::Mat4 to_world = skin_->sceneObject()->transform().LocalToWorld();
  std::vector<Vec3> expected;
  // The 1 in the fourth place makes the matrix move the point as well as turn it.
  for (const Vec3& v : skin_->mesh->vertices) expected.push_back(Vec3(to_world * eng::Vec4(v, 1)));
  EXPECT_LT(MaxMove(skinned, expected), 1e-3f);
  // The bounding sphere holds every skinned vertex.
  eng::Vec4 s = skin_->SkinnedBoundingSphere();
  for (const Vec3& v : skinned) EXPECT_LE(glm::length(v - Vec3(s)), s.w + 1e-3f);
}

TEST_F(PlacedModel, TurningAJointMovesOnlyTheVerticesItWeighs) {
  const ModelAsset& m = *model_->model;
  std::vector<Vec3> rest = skin_->SkinnedVertices();
  // The last joint (a leaf: head, tail or paw) turns.
  int joint = static_cast<int>(skin_->bones.size()) - 1;
  skin_->bones[joint]->transform().localRotation *= eng::Euler(0, 0, 60);
  std::vector<Vec3> turned = skin_->SkinnedVertices();
  size_t moved = 0, wrongly = 0;
  for (size_t v = 0; v < rest.size(); ++v) {
    float w = 0;
    // A vertex has four joint slots, and their weights are added up in case the joint fills more
    // than one.
    for (int k = 0; k < 4; ++k)
      if (skin_->mesh->joints[v][k] == static_cast<uint32_t>(joint)) w += skin_->mesh->weights[v][k];
    // Movement below 0.0001 counts as rounding. Only vertices without weight are held to a rule,
    // since a weighed one may lie on the axis of the turn and stay put.
    bool did = glm::length(turned[v] - rest[v]) > 1e-4f;
    moved += did;
    // A vertex with no weight on the joint (nor on a joint below it: it is a leaf) stays.
    if (w == 0 && did) ++wrongly;
  }
  EXPECT_GT(moved, 0u) << m.NodePath(m.skins[0].joints[joint]);
  EXPECT_EQ(wrongly, 0u);
}

TEST_F(PlacedModel, ClipsPlayByNameAndMoveJoints) {
  auto* player = holder_->Attach<eng::ClipPlayer>();
  player->autoPlay = false;
  player->clips = kCatClips;
  std::vector<Vec3> rest = skin_->SkinnedVertices();
  ASSERT_TRUE(player->Play("cat_run"));
  for (int i = 0; i < 10; ++i) world_.Frame(1.0f / 30);
  EXPECT_GT(MaxMove(skin_->SkinnedVertices(), rest), 0.01f);
  // A clip the player was not given must make Play answer false, not stop the program.
  world_.log.SetCapture(true);
  EXPECT_FALSE(player->Play("cat_fly"));
}

TEST_F(PlacedModel, CopiesKeepTheirOwnPartsAndName) {
  eng::SceneObject* copy = world_.Copy(holder_);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name, "Cat");
  auto* copied = copy->Get<Model>();
  ASSERT_TRUE(copied);
  EXPECT_EQ(copy->children().size(), holder_->children().size());
  // The copy already has its parts, so building it again must find them and add no second set of
  // children.
  EXPECT_TRUE(copied->Build());
  EXPECT_EQ(copy->children().size(), holder_->children().size());
  auto* copied_skin = copy->GetBelow<SkinView>();
  ASSERT_TRUE(copied_skin);
  for (auto& b : copied_skin->bones) {
    ASSERT_TRUE(b);
    bool under_copy = false;
    // Climbs from the bone to the top of its tree and notes whether it passes the copy. A bone
    // still pointing into the original would make the copy's skin follow the wrong cat.
    for (eng::SceneObject* o = b.Get(); o; o = o->parent()) under_copy |= o == copy;
    EXPECT_TRUE(under_copy) << b->name << " belongs to the original";
  }
  // Moving the copy moves its skin, not the original's.
  std::vector<Vec3> before = skin_->SkinnedVertices();
  copy->transform().localPosition = {5, 0, 0};
  EXPECT_LT(MaxMove(skin_->SkinnedVertices(), before), 1e-6f);
  // Both cats stood in the same place, so each vertex of the copy should now be 5 away from the
  // original's; 4.9 allows for rounding.
  EXPECT_GT(MaxMove(copied_skin->SkinnedVertices(), before), 4.9f);
}

TEST_F(PlacedModel, ALostBoneStopsTheSkinNotTheGame) {
  // The bone is destroyed while the skin still refers to it, as can happen in play. The skin must
  // then give neither matrices nor vertices, so that no half-posed mesh comes out of it.
  eng::SceneObject* bone = skin_->bones.back().Get();
  world_.DestroyAtOnce(bone);
  std::vector<eng::Mat4> joints;
  EXPECT_FALSE(skin_->JointMatrices(joints));
  EXPECT_TRUE(joints.empty());
  EXPECT_TRUE(skin_->SkinnedVertices().empty());
}

TEST(ModelTint, ColoursOnlyItsOwnPlacement) {
  eng::World world;
  render_test::TestContext ctx{world, kContent};
  auto place = [&](const char* name, eng::Color tint) {
    auto* o = world.CreateObject(name);
    auto* m = o->Attach<Model>();
    EXPECT_EQ(render_test::LoadField(*m, "model", "park_bench", ctx), "");
    // Set after the model is loaded and before Build() makes the views.
    m->tint = tint;
    m->Build();
    return o->GetBelow<eng::MeshView>();
  };
  eng::MeshView* plain = place("Plain", eng::Color::White());
  eng::MeshView* red = place("Red", {1, 0, 0, 1});
  ASSERT_TRUE(plain && red);
  eng::Color base = plain->drawMaterial().color;
  // The tint multiplies the material's colour: a base of (0.6, 0.4, 0.2) under (1, 0, 0) gives
  // (0.6, 0, 0), so red equals the untinted bench and the other two channels vanish.
  EXPECT_FLOAT_EQ(red->drawMaterial().color.r, base.r);
  EXPECT_FLOAT_EQ(red->drawMaterial().color.g, 0);
  EXPECT_FLOAT_EQ(red->drawMaterial().color.b, 0);
}

}  // namespace
