// Models: glTF 2.0 binary files (.glb) under content/models/, made by our own
// generator (tools/models/). A model is a node tree with meshes, materials,
// textures, skins and clips; placing it in a scene makes its nodes scene
// objects under the placing object, so the clip players animate its joints
// as they animate any part.
//
//   ModelAsset    what one file holds, read once and shared
//   Model         the component that places a model: builds the node tree
//                 under its object when it wakes
//   SkinView      a MeshView whose vertices follow joints (up to four per
//                 vertex), skinned on the GPU
//
// A placed model's clips are played by their own names by the ClipPlayer and
// ClipMachine on its object or below (a Model is a ClipSource); they stay
// the model's and never replace clip files of the same name. The file's axes are turned into the
// game's: the file's +z forward and +y up stay, x is mirrored.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/render.h"

namespace eng {

// One part of a mesh, drawn with one material.
struct ModelPrimitive {
  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> material;
};

struct ModelNode {
  std::string name;
  int parent = -1;
  std::vector<int> children;
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1, 1, 1};
  int mesh = -1;  // index into meshes
  int skin = -1;  // index into skins
};

struct ModelSkin {
  std::string name;
  std::vector<int> joints;        // node indices; a vertex's joint i is joints[i]
  std::vector<Mat4> inverseBind;  // one per joint: model space to the joint's rest space
};

class ModelAsset {
 public:
  std::string name;  // the file's name without ".glb"
  std::string path;
  std::vector<ModelNode> nodes;
  std::vector<int> roots;  // the nodes of the file's scene, in order
  std::vector<std::vector<ModelPrimitive>> meshes;
  std::vector<ModelSkin> skins;
  std::vector<std::shared_ptr<const Clip>> clips;
  std::vector<std::shared_ptr<Texture>> textures;

  // Reads a .glb file. Null, with `error` naming the file and what is wrong
  // with it (missing, not glTF, an accessor out of range, a joint that is no
  // node ...), when it cannot be used; nothing is half-read.
  static std::shared_ptr<ModelAsset> Load(const std::string& path, std::string* error);
  // The same for the bytes of a .glb already read; `path` names it in messages.
  static std::shared_ptr<ModelAsset> FromBytes(const std::vector<uint8_t>& bytes, const std::string& path,
                                               std::string* error);
  // content_root/models/NAME.glb ("NAME" may carry the ".glb"). The same file
  // gives the same asset while anyone holds it.
  static std::shared_ptr<ModelAsset> LoadNamed(const std::string& content_root, const std::string& name,
                                               std::string* error);

  // Path of a node below the placing object ("Armature/body/head").
  std::string NodePath(int node) const;
  // The clip named so, or null.
  std::shared_ptr<const Clip> FindClip(const std::string& clip_name) const;
  // CPU-side bytes held by the meshes, clips and textures.
  size_t MemoryBytes() const;
  // Bounds of every mesh in the model's rest pose, in the model's space.
  Vec3 boundsMin() const { return bounds_min_; }
  Vec3 boundsMax() const { return bounds_max_; }

 private:
  friend struct ModelReader;
  Vec3 bounds_min_{0, 0, 0}, bounds_max_{0, 0, 0};
};

// In scene files a model is its name under content/models/ ("cat_ginger").
// Reading the field reads the file; a missing or broken file is an error
// naming the file.
template <>
struct FieldCodec<std::shared_ptr<ModelAsset>> {
  static Json Save(const std::shared_ptr<ModelAsset>& v);
  static std::string Load(std::shared_ptr<ModelAsset>& v, const Json& j, LoadContext& ctx);
  static void Copy(const std::shared_ptr<ModelAsset>& src, std::shared_ptr<ModelAsset>& dst, const CopyMap&) {
    dst = src;
  }
};

// The mesh named "model:NAME#MESH.PRIMITIVE" ("model:NAME" is its first);
// null with `error` naming the file or the part that is not there.
std::shared_ptr<Mesh> ModelMeshByName(const std::string& content_root, const std::string& text, std::string* error);

// Places a model: when it wakes, the model's nodes become children of this
// object (named as in the file), with a MeshView or SkinView where a
// node has a mesh. A copy of a placed object (Copy) keeps the copied
// parts and builds nothing new. Scene fields: "model", "castShadows",
// "receiveShadows", "tint" (multiplies every material's colour: one model
// in several colours), "clipNames" (other names for the model's clips:
// "rat_scurry=rat_walk" lets a creature that plays "rat_scurry" play the
// model's "rat_walk"; an entry without "=" or naming a clip the model does
// not have is logged with the object's path when the model is placed).
class Model : public Component, public ClipSource {
 public:
  std::shared_ptr<ModelAsset> model;
  bool castShadows = true;
  bool receiveShadows = true;
  Color tint = Color::White();
  std::vector<std::string> clipNames;
  // The objects made for the model's top nodes (kept in dumps and copies).
  std::vector<Ref<SceneObject>> parts;

  void OnCreate() override;
  // Builds the parts now if they are not built (for tools and tests that
  // set the model in code). Returns false when there is no model.
  bool Build();
  // The part made for a node of the model, or null.
  SceneObject* Part(const std::string& node_path) const;
  // What is wrong with `clipNames`, one line per bad entry (empty when all
  // are NAME=CLIP with a clip the model has).
  std::vector<std::string> ClipNameProblems() const;
  // The model's clip named so, or the clip `clipNames` gives that name (for
  // the clip players on this object and below).
  std::shared_ptr<const Clip> OwnClip(const std::string& name) const override;
};

// A mesh drawn through its joints. `bones[i]` is the object of the model's
// joint i; `bindPoses[i]` takes a vertex from the model's space to that
// joint's rest space (taken from skin `skin` of `model` when left empty).
// Joint matrices are in world space: a vertex lands at
// sum(weight * bones[j].LocalToWorld() * bindPoses[j] * vertex).
// Scene fields: those of MeshView and "bones", "rootBone", "model", "skin".
class SkinView : public MeshView {
 public:
  static constexpr int kMaxJoints = 64;
  std::vector<Ref<SceneObject>> bones;
  std::vector<Mat4> bindPoses;
  std::shared_ptr<ModelAsset> model;
  int skin = 0;
  // The object the model is placed on (bounds follow it).
  Ref<SceneObject> rootBone;

  // The bind poses in force: `bindPoses`, else the model's skin (null if neither).
  const std::vector<Mat4>* BindPoses() const;

  // World-space joint matrices now; false (and `out` emptied) when a bone is gone.
  bool JointMatrices(std::vector<Mat4>& out) const;
  // Skinning on the CPU, for tests and tools: the world-space vertices now.
  std::vector<Vec3> SkinnedVertices() const;
  // A sphere around the bones' positions padded by the mesh's size.
  Vec4 SkinnedBoundingSphere() const;
};

}  // namespace eng
