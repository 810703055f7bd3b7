// Reading glTF 2.0 binary models into engine terms.
//
// Assumes files of our own generator but checks everything a broken or
// foreign file could get wrong: every accessor is bounds-checked against its
// buffer view and buffer, every index against what it indexes, and any
// problem fails the whole file with a message naming the file and the part
// ("content/models/cat.glb: mesh 0 (\"body\") primitive 0: NORMAL has 10
// values for 12 vertices"). Nothing is returned half-read.
//
// The file's space is right-handed (+y up, +z forward, -x right); ours is
// left-handed with +x right, so x is mirrored: positions and normals negate
// x, rotations (x, y, z, w) become (x, -y, -z, w), matrices M become S M S
// with S = diag(-1, 1, 1). A mirror turns every triangle round, so each
// triangle's last two corners are swapped to keep it facing along its normal
// (in our order: clockwise seen from the front). Texture rows run top-down in
// the file and v is flipped to our bottom-up rows.
#include <stb_image.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <set>

#include "engine/animation.h"
#include "engine/file_budget.h"
#include "engine/json_file.h"
#include "engine/message_text.h"
#include "engine/model.h"
#include "engine/number_text.h"

namespace eng {

// ---------------------------------------------------------------------------
// Internal helpers

namespace {

// Turns the bytes of a binary glTF file into a ModelAsset and finds models by name for scene
// files. LoadNamed checks the name and a cache, Load reads the file, and FromBytes checks the
// container, lets tinygltf parse it and runs the ModelReader steps over the result. The steps fill
// one asset in a fixed order, since later ones index what earlier ones stored. Problems inside
// them are thrown as Fail and become an error text and a null result in FromBytes.
Vec3 MirrorX(Vec3 v) { return {-v.x, v.y, v.z}; }
// Quat takes w first. Mirroring x leaves turns about the x axis alone and reverses those about y
// and z: a quarter turn about y, (x, y, z, w) = (0, 0.707, 0, 0.707), becomes (0, -0.707, 0,
// 0.707).
Quat MirrorX(Quat q) { return Quat(q.w, q.x, -q.y, -q.z); }
// Flips the sign of entries that lie in the first row or the first column but not in both. A
// translation of (2, 3, 4) becomes (-2, 3, 4), while m[0][0] stays as it is.
Mat4 MirrorX(const Mat4& m) {
  Mat4 s(1);
  s[0][0] = -1;
  return s * m * s;
}

// Thrown by the reading helpers and the ModelReader, with the part of the file already named in
// the text. It is no std::exception, so FromBytes catches it separately and puts the path in
// front.
struct Fail {
  std::string what;
};

// Components per element of an accessor type.
int ComponentsOf(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR:
      return 1;
    case TINYGLTF_TYPE_VEC2:
      return 2;
    case TINYGLTF_TYPE_VEC3:
      return 3;
    case TINYGLTF_TYPE_VEC4:
      return 4;
    case TINYGLTF_TYPE_MAT4:
      return 16;
    // 0 matches no component count that a caller asks for, so ReadFloats refuses 2x2 and 3x3
    // matrices and unknown types by its ordinary mismatch check.
    default:
      return 0;
  }
}

// Returns 0 for a type that is not read, such as double; ReadFloats turns that into an error
// before it computes with the size.
int BytesOf(int component_type) {
  switch (component_type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
      return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
      return 4;
    default:
      return 0;
  }
}

// An accessor's values as floats (normalised integers scaled to 0..1 or
// -1..1, other integers as they are), `components` per element.
std::vector<float> ReadFloats(const tinygltf::Model& m, int index, int components, const std::string& what) {
  // The checks run from accessor to buffer view to buffer, each index being tested before it is
  // used to look up the next. Every later read in this function and in ReadIndices depends on
  // them.
  if (index < 0 || index >= static_cast<int>(m.accessors.size()))
    throw Fail{what + ": accessor " + std::to_string(index) + " does not exist"};
  const tinygltf::Accessor& a = m.accessors[index];
  if (a.sparse.isSparse) throw Fail{what + ": sparse accessors are not supported"};
  if (ComponentsOf(a.type) != components)
    throw Fail{what + ": expected " + std::to_string(components) + " components per value, the file has " +
               std::to_string(ComponentsOf(a.type))};
  const int size = BytesOf(a.componentType);
  if (!size) throw Fail{what + ": unknown component type " + std::to_string(a.componentType)};
  // Every count is weighed against the bytes behind it before anything is
  // sized from it: a count of a billion in a small file is an error, not a
  // request for gigabytes. An accessor without a buffer view (zeros, unless
  // sparse) has no bytes behind it at all; our models never write one.
  if (a.bufferView < 0) throw Fail{what + ": accessor " + std::to_string(index) + " has no buffer view"};
  if (a.bufferView >= static_cast<int>(m.bufferViews.size()))
    throw Fail{what + ": buffer view " + std::to_string(a.bufferView) + " does not exist"};
  const tinygltf::BufferView& view = m.bufferViews[a.bufferView];
  if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size()))
    throw Fail{what + ": buffer " + std::to_string(view.buffer) + " does not exist"};
  const std::vector<unsigned char>& data = m.buffers[view.buffer].data;
  const size_t element = static_cast<size_t>(size) * components;
  // A stride of 0 means the values are packed tightly. With positions and normals interleaved as
  // floats, an element is 12 bytes and the stride 24.
  const size_t stride = view.byteStride ? view.byteStride : element;
  // Written as a subtraction after the first comparison, because byteOffset + byteLength could
  // wrap round and pass.
  if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset)
    throw Fail{what + ": buffer view " + std::to_string(a.bufferView) + " runs past the end of its buffer"};
  if (a.count > 0) {
    const size_t room = view.byteLength;
    // The last value needs only its own bytes, not a whole stride, hence count - 1. With 84 bytes
    // of room, elements of 12 and a stride of 24, (84 - 0 - 12) / 24 = 3, so four values fit and
    // five do not. The first two tests keep the subtractions from wrapping, so their order counts.
    const bool fits = a.byteOffset <= room && element <= room - a.byteOffset &&
                      a.count - 1 <= (room - a.byteOffset - element) / stride;
    if (!fits)
      throw Fail{what + ": " + std::to_string(a.count) + " values run past the end of their buffer (" +
                 std::to_string(a.count) + " of " + std::to_string(element) + " bytes in the " + std::to_string(room) +
                 " bytes of buffer view " + std::to_string(a.bufferView) + ")"};
  }
  // Sized only now that the count is known to fit. A count of 0 skips the test above and gives an
  // empty result, which callers must be ready for.
  std::vector<float> out(a.count * components, 0.0f);
  const unsigned char* base = data.data() + view.byteOffset + a.byteOffset;
  for (size_t i = 0; i < a.count; ++i)
    for (int c = 0; c < components; ++c) {
      const unsigned char* p = base + i * stride + static_cast<size_t>(c) * size;
      float v = 0;
      switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
          // Copied byte by byte because an offset or stride from the file need not be aligned for
          // a float; the wider integers below are read the same way.
          std::memcpy(&v, p, 4);
          break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
          v = *p / (a.normalized ? 255.0f : 1.0f);
          break;
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
          int8_t s;
          std::memcpy(&s, p, 1);
          // The signed range has one more value below zero than above: -128 / 127 would be -1.008,
          // so it is held at -1. The 16-bit case does the same for -32768.
          v = a.normalized ? std::max(s / 127.0f, -1.0f) : s;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          uint16_t u;
          std::memcpy(&u, p, 2);
          v = u / (a.normalized ? 65535.0f : 1.0f);
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
          int16_t s;
          std::memcpy(&s, p, 2);
          v = a.normalized ? std::max(s / 32767.0f, -1.0f) : s;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
          uint32_t u;
          std::memcpy(&u, p, 4);
          v = static_cast<float>(u);
          break;
        }
      }
      // Only float data can fail here. Stopping NaN and infinity at this point lets the range and
      // order comparisons further on work with real numbers.
      if (!std::isfinite(v)) throw Fail{what + ": value " + std::to_string(i) + " is not a finite number"};
      out[i * components + c] = v;
    }
  return out;
}

// Integer indices (triangles, joints) exactly, without going through float.
std::vector<uint32_t> ReadIndices(const tinygltf::Model& m, int index, int components, const std::string& what) {
  if (index < 0 || index >= static_cast<int>(m.accessors.size()))
    throw Fail{what + ": accessor " + std::to_string(index) + " does not exist"};
  const tinygltf::Accessor& a = m.accessors[index];
  // Signed integers and floats are refused, so a negative or fractional index cannot reach the
  // conversion below.
  if (a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
      a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
      a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
    throw Fail{what + ": expected unsigned integers"};
  if (a.normalized) throw Fail{what + ": indices cannot be normalised"};
  // Called even for 32-bit data, whose values are then read again, because it does all the bounds
  // checks and gives the size of the result. The second pass below looks up the view and buffer
  // without testing them.
  std::vector<float> f = ReadFloats(m, index, components, what);
  std::vector<uint32_t> out(f.size());
  if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
    // Re-read exactly: floats hold integers only up to 2^24.
    const tinygltf::BufferView& view = m.bufferViews[a.bufferView];
    // The stride rule has to match the one in ReadFloats, or this pass would leave the range
    // checked there. Through a float, 16777217 would come back as 16777216 and a triangle would
    // name the wrong vertex.
    const size_t stride = view.byteStride ? view.byteStride : 4u * components;
    const unsigned char* base = m.buffers[view.buffer].data.data() + view.byteOffset + a.byteOffset;
    for (size_t i = 0; i < a.count; ++i)
      for (int c = 0; c < components; ++c) std::memcpy(&out[i * components + c], base + i * stride + c * 4, 4);
  } else {
    // Bytes and 16-bit values reach at most 65535, which a float holds exactly, so nothing is lost
    // by going through one here.
    for (size_t i = 0; i < f.size(); ++i) out[i] = static_cast<uint32_t>(f[i]);
  }
  return out;
}

// Brings its own leading space, so that "mesh 0" followed by Quoted("body") reads mesh 0 ("body"),
// and an unnamed part adds nothing.
std::string Quoted(const std::string& name) { return name.empty() ? "" : " (\"" + name + "\")"; }

// Puts the bytes together by hand, so the result does not depend on the machine's byte order. Each
// byte is widened before the shift, since a promoted byte moved up by 24 bits could run into the
// sign bit of an int.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// The fields of the file's JSON that are offsets, lengths, counts or indices:
// whole numbers from 0 when they are there. The glTF reader would take -1 for
// "not given" and wrap -4 round to a huge offset, so they are looked at in
// the file's own text first.
struct WholeFields {
  // The name of a top-level array in the JSON; the fields are looked up in each object of that
  // array.
  const char* list;
  std::vector<const char*> fields;
};
const WholeFields kWholeFields[] = {
    {"accessors", {"bufferView", "byteOffset", "count"}},
    {"bufferViews", {"buffer", "byteOffset", "byteLength", "byteStride"}},
    {"buffers", {"byteLength"}},
    {"images", {"bufferView"}},
    {"textures", {"source", "sampler"}},
};

// Checks the binary container (a header of version 2, its length, a JSON
// chunk inside the file) and the whole-number fields of its JSON.
std::string CheckContainer(const std::vector<uint8_t>& bytes) {
  // Twenty bytes are the 12-byte file header and the 8-byte header of the first chunk. This test
  // has to come first: the fixed offsets read below and the size() - 20 further down rely on it.
  if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0)
    return "not a binary glTF file (no \"glTF\" header)";
  const uint32_t version = Le32(bytes.data() + 4), length = Le32(bytes.data() + 8);
  if (version != 2) return "binary glTF version " + std::to_string(version) + " (only version 2 is read)";
  // The length must match exactly, so both a cut-off file and one with extra bytes at the end are
  // refused.
  if (length != bytes.size())
    return "the header gives a length of " + std::to_string(length) + " bytes, the file has " +
           std::to_string(bytes.size());
  const uint32_t json_length = Le32(bytes.data() + 12);
  // Compared with what is left after the 20 header bytes, which avoids adding to a length taken
  // from the file. The parse below then stays inside the bytes.
  if (json_length > bytes.size() - 20 || Le32(bytes.data() + 16) != 0x4E4F534Au)
    return "the JSON chunk does not fit inside the file";
  const auto* text = reinterpret_cast<const char*>(bytes.data() + 20);
  // Parsing without exceptions gives a discarded value for broken text, so this function can
  // report it as a string like its other errors.
  Json j = Json::parse(text, text + json_length, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return "the JSON chunk is not a JSON object";
  for (const WholeFields& w : kWholeFields) {
    auto list = j.find(w.list);
    if (list == j.end() || !list->is_array()) continue;
    for (size_t i = 0; i < list->size(); ++i) {
      const Json& item = (*list)[i];
      if (!item.is_object()) continue;
      for (const char* field : w.fields) {
        auto v = item.find(field);
        // A missing field is fine. The JSON library marks a number as unsigned only if it is
        // written as a whole number without a minus sign, so 12 passes while -1, 4.0 and "12" are
        // refused.
        if (v == item.end() || v->is_number_unsigned()) continue;
        return std::string(w.list) + "[" + std::to_string(i) + "]." + field + " is " + v->dump() +
               " (offsets, lengths, counts and indices are whole numbers from 0)";
      }
    }
  }
  return "";
}

// Our models carry everything inside the one file: a name of another file in
// one is refused rather than read from wherever it points.
bool OutsideFileExists(const std::string&, void*) { return true; }  // so that the read below says why
std::string KeepPath(const std::string& path, void*) { return path; }
// Together with OutsideFileExists, which says yes to every path, this makes the loader get as far
// as the read and so carry this message. The path comes from the file, so it is escaped before it
// goes into the text.
bool NoOutsideFileRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
  if (err) *err += "names another file (" + EscapeForMessage(path) + "); a model carries everything inside";
  return false;
}
bool NoFileWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// Pictures inside a model: the size the picture's header claims is weighed
// against the texture budget before a pixel is decoded.
bool DecodeModelImage(tinygltf::Image* image, int index, std::string* err, std::string* warn, int req_width,
                      int req_height, const unsigned char* bytes, int size, void* user) {
  int w = 0, h = 0, channels = 0;
  // If the header cannot be read there is no size to weigh, and the picture goes on to tinygltf's
  // own decoder, whose result stands.
  if (stbi_info_from_memory(bytes, size, &w, &h, &channels)) {
    if (auto e = CheckPictureSize(w, h); !e.empty()) {
      if (err) *err += "image " + std::to_string(index) + ": " + e;
      return false;
    }
  }
  return tinygltf::LoadImageData(image, index, err, warn, req_width, req_height, bytes, size, user);
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading one file

struct ModelReader {
  // Both are borrowed and must outlive the reader. The steps have to run as FromBytes calls them:
  // materials look up textures, nodes look up meshes, skins check nodes and their meshes, clips
  // need the final node names, and the bounds need meshes and placed nodes.
  const tinygltf::Model& m;
  ModelAsset& out;

  // Makes one texture for each image, in the file's order, so that Materials can use an image
  // index directly on out.textures. An image that cannot be used fails the file instead of being
  // skipped, which would shift the later indices.
  void Textures() {
    for (size_t i = 0; i < m.images.size(); ++i) {
      const tinygltf::Image& img = m.images[i];
      std::string at = "image " + std::to_string(i) + Quoted(img.name);
      if (img.width <= 0 || img.height <= 0 || img.image.empty()) throw Fail{at + ": the image could not be decoded"};
      if (img.bits != 8 || (img.component != 3 && img.component != 4))
        throw Fail{at + ": expected 8-bit RGB or RGBA pixels"};
      auto tex =
          std::make_shared<Texture>(img.width, img.height, img.component == 4 ? PixelFormat::Rgba8 : PixelFormat::Rgb8,
                                    out.name + "/" + (img.name.empty() ? std::to_string(i) : img.name));
      const size_t row = static_cast<size_t>(img.width) * img.component;
      std::vector<uint8_t> flipped(img.image.size());
      // Row y goes to height - 1 - y: in a picture of four rows, row 0 lands in row 3. The v flip
      // in Meshes is the other half of this, and changing one without the other would turn the
      // textures upside down.
      for (int y = 0; y < img.height; ++y)
        std::memcpy(flipped.data() + (img.height - 1 - y) * row, img.image.data() + y * row, row);
      if (std::string e = tex->SetPixelData(flipped.data(), flipped.size()); !e.empty()) throw Fail{at + ": " + e};
      tex->Upload();
      out.textures.push_back(std::move(tex));
    }
  }

  // Returns the materials in the file's order for Meshes to index. Primitives that name the same
  // one share a single object.
  std::vector<std::shared_ptr<Material>> Materials() {
    std::vector<std::shared_ptr<Material>> mats;
    for (size_t i = 0; i < m.materials.size(); ++i) {
      const tinygltf::Material& src = m.materials[i];
      auto mat = std::make_shared<Material>();
      mat->name = src.name;
      const auto& f = src.pbrMetallicRoughness.baseColorFactor;
      if (f.size() == 4) mat->color = Color(float(f[0]), float(f[1]), float(f[2]), float(f[3]));
      // Only BLEND materials keep the alpha of their factor. With any other mode an alpha of 0.3
      // in the file becomes 1.
      if (src.alphaMode != "BLEND") mat->color.a = 1;
      int t = src.pbrMetallicRoughness.baseColorTexture.index;
      if (t >= 0) {
        if (t >= static_cast<int>(m.textures.size()))
          throw Fail{"material " + std::to_string(i) + Quoted(src.name) + ": texture " + std::to_string(t) +
                     " does not exist"};
        // Two steps are needed because a material names a texture entry and that entry names the
        // image. Several entries may lead to the same image and then share its Texture.
        int image = m.textures[t].source;
        if (image < 0 || image >= static_cast<int>(out.textures.size()))
          throw Fail{"material " + std::to_string(i) + Quoted(src.name) + ": texture " + std::to_string(t) +
                     " has no image"};
        mat->mainTexture = out.textures[image];
      }
      // The extension's mere presence turns lighting off; its contents are not read.
      mat->lit = src.extensions.count("KHR_materials_unlit") == 0;
      mats.push_back(std::move(mat));
    }
    return mats;
  }

  void Meshes() {
    auto mats = Materials();
    // One material for all primitives that name none, shared across the whole model.
    auto plain = std::make_shared<Material>();
    plain->name = "default";
    for (size_t mi = 0; mi < m.meshes.size(); ++mi) {
      const tinygltf::Mesh& src = m.meshes[mi];
      std::vector<ModelPrimitive> prims;
      for (size_t pi = 0; pi < src.primitives.size(); ++pi) {
        const tinygltf::Primitive& p = src.primitives[pi];
        std::string at = "mesh " + std::to_string(mi) + Quoted(src.name) + " primitive " + std::to_string(pi);
        // -1 is accepted as no mode given, which in glTF means triangles.
        if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1)
          throw Fail{at + ": only triangles are drawn (mode " + std::to_string(p.mode) + ")"};
        // Gives the accessor index, or -1 when the primitive lacks the attribute, so the tests
        // below all take the form >= 0 or < 0.
        auto attr = [&](const char* name) {
          auto it = p.attributes.find(name);
          return it == p.attributes.end() ? -1 : it->second;
        };
        if (attr("POSITION") < 0) throw Fail{at + ": has no POSITION"};
        auto mesh = std::make_shared<Mesh>();
        mesh->name = src.name.empty() ? out.name + "#" + std::to_string(mi) : src.name;
        // The same form that ModelMeshByName takes apart: the third primitive of the second mesh
        // of cat is "model:cat#1.2", counting from 0.
        mesh->source = "model:" + out.name + "#" + std::to_string(mi) + "." + std::to_string(pi);
        std::vector<float> pos = ReadFloats(m, attr("POSITION"), 3, at + ": POSITION");
        // The positions set the vertex count, and every other attribute is held against it, so the
        // loops below can index by vertex without further tests.
        const size_t n = pos.size() / 3;
        for (size_t i = 0; i < n; ++i)
          mesh->vertices.push_back(MirrorX(Vec3(pos[3 * i], pos[3 * i + 1], pos[3 * i + 2])));
        auto count_check = [&](const std::vector<float>& v, int comps, const char* name) {
          if (v.size() / comps != n)
            throw Fail{at + ": " + name + " has " + std::to_string(v.size() / comps) + " values for " +
                       std::to_string(n) + " vertices"};
        };
        if (attr("NORMAL") >= 0) {
          auto v = ReadFloats(m, attr("NORMAL"), 3, at + ": NORMAL");
          count_check(v, 3, "NORMAL");
          for (size_t i = 0; i < n; ++i) mesh->normals.push_back(MirrorX(Vec3(v[3 * i], v[3 * i + 1], v[3 * i + 2])));
        }
        if (attr("TEXCOORD_0") >= 0) {
          auto v = ReadFloats(m, attr("TEXCOORD_0"), 2, at + ": TEXCOORD_0");
          count_check(v, 2, "TEXCOORD_0");
          // A v of 0.25 becomes 0.75. This belongs with the turned picture rows in Textures.
          for (size_t i = 0; i < n; ++i) mesh->uv.push_back(Vec2(v[2 * i], 1.0f - v[2 * i + 1]));
        }
        if (int c = attr("COLOR_0"); c >= 0) {
          // Colours may have three or four components. Any other type is asked for as four, so
          // that ReadFloats reports the mismatch. An index past the accessors makes at() throw,
          // which FromBytes catches as a std::exception.
          int comps = ComponentsOf(m.accessors.at(c).type) == 3 ? 3 : 4;
          auto v = ReadFloats(m, c, comps, at + ": COLOR_0");
          count_check(v, comps, "COLOR_0");
          for (size_t i = 0; i < n; ++i)
            mesh->colors.push_back(
                Color(v[comps * i], v[comps * i + 1], v[comps * i + 2], comps == 4 ? v[comps * i + 3] : 1.0f));
        }
        if (attr("JOINTS_0") >= 0 || attr("WEIGHTS_0") >= 0) {
          if (attr("JOINTS_0") < 0 || attr("WEIGHTS_0") < 0) throw Fail{at + ": JOINTS_0 and WEIGHTS_0 come together"};
          auto j = ReadIndices(m, attr("JOINTS_0"), 4, at + ": JOINTS_0");
          auto w = ReadFloats(m, attr("WEIGHTS_0"), 4, at + ": WEIGHTS_0");
          if (j.size() / 4 != n)
            throw Fail{at + ": JOINTS_0 has " + std::to_string(j.size() / 4) + " values for " + std::to_string(n) +
                       " vertices"};
          count_check(w, 4, "WEIGHTS_0");
          for (size_t i = 0; i < n; ++i) {
            Vec4 wt(w[4 * i], w[4 * i + 1], w[4 * i + 2], w[4 * i + 3]);
            float sum = wt.x + wt.y + wt.z + wt.w;
            // Written as !(sum > 0) so that it also catches a NaN, and placed before the division
            // below, which needs a sum above 0.
            if (!(sum > 0)) throw Fail{at + ": vertex " + std::to_string(i) + " has no joint weight"};
            mesh->joints.push_back(glm::uvec4(j[4 * i], j[4 * i + 1], j[4 * i + 2], j[4 * i + 3]));
            // Scaled to add up to 1: weights of (2, 1, 1, 0) are stored as (0.5, 0.25, 0.25, 0).
            // SkinnedVertices adds the weighted positions without dividing, so another total would
            // shrink or swell the skin.
            mesh->weights.push_back(wt / sum);
          }
        }
        if (p.indices >= 0) {
          mesh->triangles = ReadIndices(m, p.indices, 1, at + ": indices");
        } else {
          // Without indices the vertices are taken three at a time in the order they are stored.
          for (uint32_t i = 0; i < n; ++i) mesh->triangles.push_back(i);
        }
        if (mesh->triangles.size() % 3 != 0)
          throw Fail{at + ": " + std::to_string(mesh->triangles.size()) +
                     " indices is not a whole number of triangles"};
        // Corners (0, 1, 2) become (0, 2, 1). This covers listed and generated indices alike, and
        // must happen exactly once for each mesh, as a second swap would undo the first.
        for (size_t t = 0; t + 2 < mesh->triangles.size(); t += 3)
          std::swap(mesh->triangles[t + 1], mesh->triangles[t + 2]);
        if (std::string e = mesh->Validate(); !e.empty()) throw Fail{at + ": " + e};
        mesh->MarkChanged();
        std::shared_ptr<Material> mat = plain;
        if (p.material >= 0) {
          // Only the upper end needs a test, since a negative index has already been taken as no
          // material.
          if (p.material >= static_cast<int>(mats.size()))
            throw Fail{at + ": material " + std::to_string(p.material) + " does not exist"};
          mat = mats[p.material];
        }
        prims.push_back({std::move(mesh), mat});
      }
      // Added even when it has no primitives, so that a node's mesh index from the file fits
      // out.meshes unchanged.
      out.meshes.push_back(std::move(prims));
    }
  }

  void Nodes() {
    const int count = static_cast<int>(m.nodes.size());
    // All nodes exist before the loop starts, because a node writes itself as parent into its
    // children, which may stand later in the list. It also keeps the reference taken below valid.
    out.nodes.resize(count);
    for (int i = 0; i < count; ++i) {
      const tinygltf::Node& src = m.nodes[i];
      ModelNode& node = out.nodes[i];
      std::string at = "node " + std::to_string(i) + Quoted(src.name);
      node.name = src.name.empty() ? "node" + std::to_string(i) : src.name;
      std::replace(node.name.begin(), node.name.end(), '/', '_');  // a '/' would split its path
      if (src.matrix.size() == 16) {
        Mat4 mat;
        // glTF and glm both store matrices column by column, so the sixteen numbers go over in
        // order.
        for (int k = 0; k < 16; ++k) glm::value_ptr(mat)[k] = static_cast<float>(src.matrix[k]);
        mat = MirrorX(mat);
        node.position = Vec3(mat[3]);
        // The first three columns are the turned and scaled axes, so their lengths are the scale:
        // a column of (0, 2, 0) gives 2. Dividing by the lengths leaves the rotation, which is why
        // a zero length is refused first.
        Vec3 sx(mat[0]), sy(mat[1]), sz(mat[2]);
        node.scale = {glm::length(sx), glm::length(sy), glm::length(sz)};
        if (node.scale.x <= 0 || node.scale.y <= 0 || node.scale.z <= 0) throw Fail{at + ": matrix has a zero scale"};
        glm::mat3 r(sx / node.scale.x, sy / node.scale.y, sz / node.scale.z);
        node.rotation = glm::normalize(glm::quat_cast(r));
      } else {
        if (src.translation.size() == 3)
          node.position =
              MirrorX(Vec3(float(src.translation[0]), float(src.translation[1]), float(src.translation[2])));
        // The file gives x, y, z, w and Quat takes w first, hence index 3 at the front.
        if (src.rotation.size() == 4)
          node.rotation = MirrorX(glm::normalize(
              Quat(float(src.rotation[3]), float(src.rotation[0]), float(src.rotation[1]), float(src.rotation[2]))));
        if (src.scale.size() == 3) node.scale = Vec3(float(src.scale[0]), float(src.scale[1]), float(src.scale[2]));
      }
      // -1 stands for no mesh and passes; it is kept in node.mesh, where later steps test for a
      // negative value. The skin below works the same way.
      if (src.mesh >= static_cast<int>(out.meshes.size()))
        throw Fail{at + ": mesh " + std::to_string(src.mesh) + " does not exist"};
      node.mesh = src.mesh;
      if (src.skin >= static_cast<int>(m.skins.size()))
        throw Fail{at + ": skin " + std::to_string(src.skin) + " does not exist"};
      node.skin = src.skin;
      for (int c : src.children) {
        if (c < 0 || c >= count) throw Fail{at + ": child " + std::to_string(c) + " does not exist"};
        // A parent that is already set means that some node has listed this child before, even the
        // same node twice. Each node thus has at most one parent, and the paths made by NodePath
        // are unambiguous.
        if (out.nodes[c].parent >= 0 || c == i) throw Fail{at + ": node " + std::to_string(c) + " has two parents"};
        out.nodes[c].parent = i;
        node.children.push_back(c);
      }
    }
    // A loop of parents would never end a path.
    for (int i = 0; i < count; ++i) {
      // One parent each does not rule out two nodes that are each other's parent. A chain without
      // a loop among count nodes takes fewer than count steps, so going past count proves a loop.
      // RestBounds and NodePath walk up the parents and rely on this.
      int steps = 0;
      for (int p = out.nodes[i].parent; p >= 0; p = out.nodes[p].parent)
        if (++steps > count) throw Fail{"node " + std::to_string(i) + ": its parents form a loop"};
    }
    int scene = m.defaultScene >= 0 ? m.defaultScene : 0;
    // Only the chosen scene's nodes become roots. A file without scenes falls back to every node
    // that has no parent.
    if (!m.scenes.empty()) {
      if (scene >= static_cast<int>(m.scenes.size())) throw Fail{"scene " + std::to_string(scene) + " does not exist"};
      for (int r : m.scenes[scene].nodes) {
        if (r < 0 || r >= count)
          throw Fail{"scene " + std::to_string(scene) + ": node " + std::to_string(r) + " does not exist"};
        // Model::Build makes the objects from the roots downwards, so a root that is also a child
        // would be built twice.
        if (out.nodes[r].parent >= 0)
          throw Fail{"scene " + std::to_string(scene) + ": node " + std::to_string(r) + " is not a top node"};
        out.roots.push_back(r);
      }
    } else {
      for (int i = 0; i < count; ++i)
        if (out.nodes[i].parent < 0) out.roots.push_back(i);
    }
    // Two siblings of one name would share a path: number the later ones.
    auto unique = [&](std::vector<int>& ids) {
      // Three siblings called ear become ear, ear_2 and ear_3. The loop goes on counting while a
      // candidate is taken, so a sibling that was really named ear_2 and came earlier is stepped
      // over. Clip paths are built from these names, so this has to be finished before Clips runs.
      std::set<std::string> seen;
      for (int id : ids) {
        std::string n = out.nodes[id].name;
        for (int k = 2; seen.count(n); ++k) n = out.nodes[id].name + "_" + std::to_string(k);
        out.nodes[id].name = n;
        seen.insert(n);
      }
    };
    unique(out.roots);
    for (auto& node : out.nodes) unique(node.children);
  }

  void Skins() {
    for (size_t si = 0; si < m.skins.size(); ++si) {
      const tinygltf::Skin& src = m.skins[si];
      std::string at = "skin " + std::to_string(si) + Quoted(src.name);
      ModelSkin skin;
      skin.name = src.name;
      if (src.joints.empty()) throw Fail{at + ": has no joints"};
      // SkinView::JointMatrices gives nothing for more joints than this, so a larger skin is
      // refused here with a reason.
      if (src.joints.size() > SkinView::kMaxJoints)
        throw Fail{at + ": " + std::to_string(src.joints.size()) + " joints, at most " +
                   std::to_string(SkinView::kMaxJoints) + " are drawn"};
      for (int j : src.joints) {
        if (j < 0 || j >= static_cast<int>(out.nodes.size()))
          throw Fail{at + ": joint " + std::to_string(j) + " is no node"};
        skin.joints.push_back(j);
      }
      if (src.inverseBindMatrices >= 0) {
        auto v = ReadFloats(m, src.inverseBindMatrices, 16, at + ": inverseBindMatrices");
        // One matrix for each joint, in the same order. JointMatrices pairs them by position and
        // returns false if the numbers differ.
        if (v.size() / 16 != skin.joints.size())
          throw Fail{at + ": " + std::to_string(v.size() / 16) + " inverse bind matrices for " +
                     std::to_string(skin.joints.size()) + " joints"};
        for (size_t k = 0; k < skin.joints.size(); ++k) {
          Mat4 mat;
          std::memcpy(glm::value_ptr(mat), &v[16 * k], 16 * sizeof(float));
          skin.inverseBind.push_back(MirrorX(mat));
        }
      } else {
        // Without matrices in the file each joint gets the identity, so the two lists still have
        // the same length.
        skin.inverseBind.assign(skin.joints.size(), Mat4(1));
      }
      out.skins.push_back(std::move(skin));
    }
    // A skinned primitive's joints must exist in its skin.
    for (size_t i = 0; i < out.nodes.size(); ++i) {
      const ModelNode& node = out.nodes[i];
      if (node.mesh < 0) continue;
      for (auto& prim : out.meshes[node.mesh]) {
        if (prim.mesh->joints.empty()) continue;
        // The check runs over nodes and not meshes, because the skin belongs to the node and two
        // nodes may draw one mesh with different skins. Nodes has already tested the upper end of
        // node.skin, so the lookup after this one needs no more than the test for a negative
        // value.
        if (node.skin < 0)
          throw Fail{"node " + std::to_string(i) + Quoted(node.name) + ": mesh " + prim.mesh->name +
                     " has joints but the node has no skin"};
        const size_t n = out.skins[node.skin].joints.size();
        for (size_t v = 0; v < prim.mesh->joints.size(); ++v)
          for (int c = 0; c < 4; ++c)
            if (prim.mesh->weights[v][c] > 0 && prim.mesh->joints[v][c] >= n)
              throw Fail{"node " + std::to_string(i) + Quoted(node.name) + ": vertex " + std::to_string(v) +
                         " of mesh " + prim.mesh->name + " names joint " + std::to_string(prim.mesh->joints[v][c]) +
                         " of " + std::to_string(n)};
      }
    }
  }

  void Clips() {
    std::set<std::string> names;
    for (size_t ai = 0; ai < m.animations.size(); ++ai) {
      const tinygltf::Animation& src = m.animations[ai];
      std::string at = "animation " + std::to_string(ai) + Quoted(src.name);
      auto clip = std::make_shared<Clip>();
      clip->name = src.name.empty() ? out.name + "_" + std::to_string(ai) : src.name;
      // FindClip returns the first clip of a name, so a second one could never be reached and is
      // refused.
      if (!names.insert(clip->name).second) throw Fail{at + ": a second clip named \"" + clip->name + "\""};
      if (src.extras.Has("wrapMode")) {
        // A wrapMode that is not a string is read as empty and so ends in the error below.
        // "Default" is accepted and leaves the clip's own setting alone.
        std::string w = src.extras.Get("wrapMode").IsString() ? src.extras.Get("wrapMode").Get<std::string>() : "";
        if (w == "Loop")
          clip->wrapMode = ClipWrap::Loop;
        else if (w == "Once")
          clip->wrapMode = ClipWrap::Once;
        else if (w == "HoldLast")
          clip->wrapMode = ClipWrap::HoldLast;
        else if (w != "Default")
          throw Fail{at + ": wrapMode \"" + w + "\" (expected Default, Once, Loop, HoldLast)"};
      }
      // The file has a channel for each moved property, while a ClipCurve holds them all for one
      // node: a translation and a rotation of node 5 go into the same curve. An index is stored
      // because adding curves may move the vector's elements.
      std::map<int, size_t> curve_of;  // node -> curve index
      for (size_t ci = 0; ci < src.channels.size(); ++ci) {
        const tinygltf::AnimationChannel& ch = src.channels[ci];
        std::string cat = at + " channel " + std::to_string(ci);
        if (ch.target_path == "weights") continue;  // shape weights: our models have none to move
        if (ch.target_node < 0 || ch.target_node >= static_cast<int>(out.nodes.size()))
          throw Fail{cat + ": node " + std::to_string(ch.target_node) + " does not exist"};
        if (ch.sampler < 0 || ch.sampler >= static_cast<int>(src.samplers.size()))
          throw Fail{cat + ": sampler " + std::to_string(ch.sampler) + " does not exist"};
        const tinygltf::AnimationSampler& s = src.samplers[ch.sampler];
        const bool cubic = s.interpolation == "CUBICSPLINE", step = s.interpolation == "STEP";
        // An empty interpolation counts as LINEAR.
        if (!cubic && !step && s.interpolation != "LINEAR" && !s.interpolation.empty())
          throw Fail{cat + ": unknown interpolation \"" + s.interpolation + "\""};
        std::vector<float> times = ReadFloats(m, s.input, 1, cat + ": times");
        // Equal neighbouring times are allowed; only a step backwards or a negative time is
        // refused.
        for (size_t k = 0; k < times.size(); ++k)
          if (times[k] < 0 || (k && times[k] < times[k - 1]))
            throw Fail{cat + ": key times must start at 0 or later and run in order (key " + std::to_string(k) + ")"};
        const bool rot = ch.target_path == "rotation";
        if (!rot && ch.target_path != "translation" && ch.target_path != "scale")
          throw Fail{cat + ": unknown target \"" + ch.target_path + "\""};
        const int comps = rot ? 4 : 3;
        std::vector<float> values = ReadFloats(m, s.output, comps, cat + ": values");
        // A cubic key has three entries, an incoming tangent, the value and an outgoing tangent.
        // Four keys therefore need 12 entries.
        const size_t per_key = cubic ? 3 : 1;
        if (values.size() / comps != times.size() * per_key)
          throw Fail{cat + ": " + std::to_string(values.size() / comps) + " values for " +
                     std::to_string(times.size()) + " key times"};
        // emplace leaves an existing entry alone and returns it, so a node's second channel finds
        // the curve that its first one made.
        auto [it, fresh] = curve_of.emplace(ch.target_node, clip->curves.size());
        if (fresh) {
          clip->curves.emplace_back();
          clip->curves.back().path = out.NodePath(ch.target_node);
        }
        ClipCurve& curve = clip->curves[it->second];
        // For cubic keys this skips the incoming tangent: key 2 is entry 2 * 3 + 1 = 7. The
        // tangents are dropped, and only the key values go into the clip.
        auto value_at = [&](size_t k) {
          const float* v = &values[(k * per_key + (cubic ? 1 : 0)) * comps];
          return v;
        };
        for (size_t k = 0; k < times.size(); ++k) {
          const float* v = value_at(k);
          // A held key jumps at the next key's time: repeat it there first.
          if (step && k > 0) {
            // Steps of A at 0 and B at 1 are stored as A at 0, A at 1 and B at 1, so blending
            // between neighbours still holds A until the jump. The earlier rotation is normalised
            // here without a test, because it passed the test below on its own turn.
            const float* prev = value_at(k - 1);
            if (rot)
              curve.orientation.push_back(
                  {times[k], MirrorX(glm::normalize(Quat(prev[3], prev[0], prev[1], prev[2])))});
            else
              (ch.target_path == "scale" ? curve.scale : curve.position)
                  .push_back({times[k], ch.target_path == "scale" ? Vec3(prev[0], prev[1], prev[2])
                                                                  : MirrorX(Vec3(prev[0], prev[1], prev[2]))});
          }
          if (rot) {
            Quat q(v[3], v[0], v[1], v[2]);
            // A quaternion of length 0 cannot be normalised; the form of the test also catches a
            // NaN.
            if (!(glm::dot(q, q) > 0)) throw Fail{cat + ": key " + std::to_string(k) + " is no rotation"};
            curve.orientation.push_back({times[k], MirrorX(glm::normalize(q))});
          } else if (ch.target_path == "scale") {
            // Scale is not mirrored, since a stretch along an axis is the same on both sides of
            // the mirror.
            curve.scale.push_back({times[k], Vec3(v[0], v[1], v[2])});
          } else {
            curve.position.push_back({times[k], MirrorX(Vec3(v[0], v[1], v[2]))});
          }
        }
      }
      // Called after all channels are in, as the length comes from the finished curves.
      clip->ComputeLength();
      out.clips.push_back(std::move(clip));
    }
  }

  void RestBounds() {
    bool any = false;
    std::vector<Mat4> world(out.nodes.size());
    std::vector<bool> done(out.nodes.size(), false);
    // Works out a node's matrix from its parent's and remembers it, so shared ancestors are
    // computed once. The recursion ends because Nodes has refused loops of parents.
    std::function<Mat4(int)> at = [&](int i) -> Mat4 {
      if (done[i]) return world[i];
      const ModelNode& n = out.nodes[i];
      // Scale is applied first, then rotation, then translation, and the parent's matrix goes in
      // front of the result.
      Mat4 local = glm::translate(Mat4(1), n.position) * glm::mat4_cast(n.rotation) * glm::scale(Mat4(1), n.scale);
      world[i] = n.parent >= 0 ? at(n.parent) * local : local;
      done[i] = true;
      return world[i];
    };
    for (size_t i = 0; i < out.nodes.size(); ++i) {
      const ModelNode& n = out.nodes[i];
      if (n.mesh < 0) continue;
      // Skinned vertices are already in the model's space.
      Mat4 to_model = n.skin >= 0 ? Mat4(1) : at(static_cast<int>(i));
      for (auto& prim : out.meshes[n.mesh])
        for (Vec3 c : {prim.mesh->boundsMin(), prim.mesh->boundsMax()}) {
          Vec3 p = Vec3(to_model * Vec4(c, 1));
          // The first point replaces the bounds instead of being compared with them, so the
          // starting values cannot widen the box. A model without meshes leaves them untouched.
          out.bounds_min_ = any ? glm::min(out.bounds_min_, p) : p;
          out.bounds_max_ = any ? glm::max(out.bounds_max_, p) : p;
          any = true;
        }
    }
  }
};

std::shared_ptr<ModelAsset> ModelAsset::Load(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<ModelAsset> {
    if (error) *error = path + ": " + why;
    return nullptr;
  };
  std::error_code ec;
  // The overload with an error code does not throw, and a failed lookup counts as a missing file.
  if (!std::filesystem::exists(path, ec)) return fail("no such model file");
  std::vector<uint8_t> bytes;
  // The message from ReadBudgeted is passed on as it stands, without the path that fail would put
  // in front.
  if (auto e = ReadBudgeted(path, FileKind::Model, bytes); !e.empty()) {
    if (error) *error = e;
    return nullptr;
  }
  return FromBytes(bytes, path, error);
}

// The path is used only for messages and for the model's name, so the bytes may come from
// anywhere. On failure the half-filled asset is dropped with its shared_ptr and the caller gets
// null; on success a given error string is cleared.
std::shared_ptr<ModelAsset> ModelAsset::FromBytes(const std::vector<uint8_t>& bytes, const std::string& path,
                                                  std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<ModelAsset> {
    if (error) *error = path + ": " + why;
    return nullptr;
  };
  // Has to come before the loader, which would already have turned negative offsets into something
  // else.
  if (auto e = CheckContainer(bytes); !e.empty()) return fail("cannot be read as glTF: " + e);
  tinygltf::TinyGLTF loader;
  loader.SetImageLoader(&DecodeModelImage, nullptr);
  // These callbacks replace tinygltf's own file access, so a reference to another file ends in
  // NoOutsideFileRead and not on the disk.
  loader.SetFsCallbacks({&OutsideFileExists, &KeepPath, &NoOutsideFileRead, &NoFileWrite, nullptr});
  tinygltf::Model gm;
  std::string err, warn;
  bool ok = false;
  try {
    ok = loader.LoadBinaryFromMemory(&gm, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()), "");
  } catch (const std::exception& e) {
    return fail(std::string("cannot be read as glTF: ") + e.what());
  }
  // Trailing line breaks and spaces are cut off so that the loader's text fits on the one line of
  // the message.
  if (!ok) {
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    return fail("cannot be read as glTF" + (err.empty() ? std::string() : ": " + err));
  }
  auto asset = std::make_shared<ModelAsset>();
  asset->path = path;
  asset->name = std::filesystem::path(path).stem().string();
  ModelReader r{gm, *asset};
  try {
    r.Textures();
    r.Meshes();
    r.Nodes();
    r.Skins();
    r.Clips();
    r.RestBounds();
  } catch (const Fail& f) {
    return fail(f.what);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  if (error) error->clear();
  return asset;
}

// Returns the same asset to all callers for as long as somebody holds it, so placements of one
// model share its meshes and textures. On failure it returns null and sets the error if one was
// given.
std::shared_ptr<ModelAsset> ModelAsset::LoadNamed(const std::string& content_root, const std::string& name,
                                                  std::string* error) {
  if (name.empty()) {
    if (error) *error = "model name is empty";
    return nullptr;
  }
  std::string where;
  if (auto e = ContentFilePath(content_root, "models", name, where); !e.empty()) {
    if (error) *error = "model " + e;
    return nullptr;
  }
  // Inside the content folder is not enough: scene files name models under models/ only.
  if (name.front() == '/' || name.find("..") != std::string::npos || name.find('\\') != std::string::npos) {
    if (error) *error = "model name \"" + name + "\" is not a name under models/";
    return nullptr;
  }
  std::filesystem::path file = where;
  // Adds to the name and does not replace an ending: "cat" becomes cat.glb and "cat.v2" becomes
  // cat.v2.glb, while "cat.glb" stays.
  if (file.extension() != ".glb") file += ".glb";
  // Normalised so that "pets/./cat" and "pets/cat" find the same cache entry.
  std::string key = file.lexically_normal().string();
  if (auto e = RefuseFolder(key); !e.empty()) {
    if (error) *error = e;
    return nullptr;
  }
  // Weak pointers let a model go once its last user drops it, and the next request reads the file
  // again. While a user remains, a changed file on disk is not noticed.
  static std::map<std::string, std::weak_ptr<ModelAsset>> cache;
  if (auto it = cache.find(key); it != cache.end())
    if (auto m = it->second.lock()) {
      if (error) error->clear();
      return m;
    }
  auto m = Load(key, error);
  if (!m) return nullptr;
  // Clears out entries of models that are gone, so the map does not grow with every name ever
  // loaded. Failed loads never get this far and are tried afresh each time.
  std::erase_if(cache, [](const auto& e) { return e.second.expired(); });
  cache[key] = m;
  return m;
}

// Goes from the node up to its root and puts each name in front: "head", then "body/head", then
// "Armature/body/head". A negative index gives an empty path; other indices must lie inside nodes,
// which is not tested here.
std::string ModelAsset::NodePath(int node) const {
  std::string path;
  for (int n = node; n >= 0; n = nodes[n].parent) path = nodes[n].name + (path.empty() ? "" : "/" + path);
  return path;
}

std::shared_ptr<const Clip> ModelAsset::FindClip(const std::string& clip_name) const {
  for (auto& c : clips)
    if (c->name == clip_name) return c;
  return nullptr;
}

// An estimate from element counts. Spare vector capacity, materials and most names are left out,
// and textures count by the pixel bytes they hold in memory.
size_t ModelAsset::MemoryBytes() const {
  size_t bytes = sizeof(*this) + nodes.size() * sizeof(ModelNode);
  for (auto& prims : meshes)
    for (auto& p : prims) {
      const Mesh& m = *p.mesh;
      bytes += sizeof(Mesh) + m.vertices.size() * sizeof(Vec3) + m.normals.size() * sizeof(Vec3) +
               m.uv.size() * sizeof(Vec2) + m.triangles.size() * sizeof(uint32_t) + m.colors.size() * sizeof(Color) +
               m.joints.size() * sizeof(glm::uvec4) + m.weights.size() * sizeof(Vec4);
    }
  for (auto& s : skins) bytes += s.joints.size() * (sizeof(int) + sizeof(Mat4));
  for (auto& c : clips)
    for (auto& curve : c->curves)
      bytes += sizeof(ClipCurve) + curve.path.size() +
               (curve.position.size() + curve.rotation.size() + curve.scale.size()) * sizeof(VecKey) +
               curve.orientation.size() * sizeof(QuatKey);
  for (auto& t : textures) bytes += t->pixelData().size();
  return bytes;
}

// ---------------------------------------------------------------------------
// Scene-file codecs

Json FieldCodec<std::shared_ptr<ModelAsset>>::Save(const std::shared_ptr<ModelAsset>& v) {
  if (!v) return nullptr;
  return v->name;
}

// v is assigned only after the model has loaded, so an error leaves the earlier value in place;
// null clears it.
std::string FieldCodec<std::shared_ptr<ModelAsset>>::Load(std::shared_ptr<ModelAsset>& v, const Json& j,
                                                          LoadContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return "";
  }
  if (!j.is_string()) return "expected a model name (a string) or null";
  std::string error;
  auto m = ModelAsset::LoadNamed(ctx.ContentRoot(), j.get<std::string>(), &error);
  if (!m) return error;
  v = std::move(m);
  return "";
}

// "model:NAME#MESH.PRIMITIVE" (or "model:NAME" for its first mesh) names a
// mesh of a model for a MeshView's "mesh" field.
std::shared_ptr<Mesh> ModelMeshByName(const std::string& content_root, const std::string& text, std::string* error) {
  // Drops the six characters of "model:" without looking at them, so callers must have checked the
  // prefix; substr throws if the text is shorter. "model:cat#1.2" gives the name cat, mesh 1 and
  // primitive 2, and "model:cat#1" leaves the primitive at 0.
  std::string rest = text.substr(6);
  std::string name = rest;
  size_t mesh = 0, prim = 0;
  if (size_t hash = rest.find('#'); hash != std::string::npos) {
    name = rest.substr(0, hash);
    std::string nums = rest.substr(hash + 1);
    size_t dot = nums.find('.');
    uint64_t m = 0, p = 0;
    bool ok =
        ParseWhole(nums.substr(0, dot), m, 9) && (dot == std::string::npos || ParseWhole(nums.substr(dot + 1), p, 9));
    mesh = static_cast<size_t>(m);
    prim = static_cast<size_t>(p);
    if (!ok) {
      if (error) *error = "'" + text + "': expected model:NAME#MESH.PRIMITIVE with numbers";
      return nullptr;
    }
  }
  auto m = ModelAsset::LoadNamed(content_root, name, error);
  if (!m) return nullptr;
  // The mesh index is tested first because the second half uses it to look up the primitives.
  if (mesh >= m->meshes.size() || prim >= m->meshes[mesh].size()) {
    if (error)
      *error =
          "'" + text + "': " + m->path + " has no mesh " + std::to_string(mesh) + " primitive " + std::to_string(prim);
    return nullptr;
  }
  // The caller shares ownership of the mesh alone, so it lives on even if the rest of the model is
  // let go.
  return m->meshes[mesh][prim].mesh;
}

}  // namespace eng
