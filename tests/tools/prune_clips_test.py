#!/usr/bin/env python3
"""Checks tools/models/prune_clips.py on copies of shipped models: curves that
hold their joint at rest in every clip go, every moving curve and every mesh
stays byte for byte, the result is a valid file that prunes to itself."""
import os
import shutil
import struct
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "models"))
import prune_clips as P  # noqa: E402


def curves(doc, binary):
    out = {}
    for anim in doc.get("animations", []):
        for ch in anim["channels"]:
            s = anim["samplers"][ch["sampler"]]
            key = (anim["name"], ch["target"]["node"], ch["target"]["path"])
            out[key] = (P.floats(doc, binary, s["input"]), P.floats(doc, binary, s["output"]))
    return out


def add_resting_scale(doc, binary):
    """Adds to every clip a scale curve that holds node 1 at its rest scale."""
    binary = bytearray(binary)
    rest = P.rest_value(doc["nodes"][1], "scale")
    for anim in doc["animations"]:
        time_acc = anim["samplers"][0]["input"]
        count = doc["accessors"][time_acc]["count"]
        data = b"".join(struct.pack("<3f", *rest) for _ in range(count))
        binary += b"\0" * ((4 - len(binary) % 4) % 4)
        doc["bufferViews"].append({"buffer": 0, "byteOffset": len(binary), "byteLength": len(data)})
        binary += data
        doc["accessors"].append({"bufferView": len(doc["bufferViews"]) - 1, "componentType": P.FLOAT,
                                 "count": count, "type": "VEC3"})
        anim["samplers"].append({"input": time_acc, "output": len(doc["accessors"]) - 1,
                                 "interpolation": "LINEAR"})
        anim["channels"].append({"sampler": len(anim["samplers"]) - 1, "target": {"node": 1, "path": "scale"}})
    doc["buffers"][0]["byteLength"] = len(binary)
    return bytes(binary)


class PruneClips(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="catgame-prune-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def copy(self, name):
        path = os.path.join(self.dir, name + ".glb")
        shutil.copy(os.path.join(ROOT, "content", "models", name + ".glb"), path)
        return path

    def test_resting_curves_go_and_the_rest_stays(self):
        for name in ("cat_ginger", "woman_a", "dog_dark"):
            with self.subTest(name=name):
                path = self.copy(name)
                doc, binary = P.read_glb(path)
                binary = add_resting_scale(doc, binary)
                P.write_glb(path, doc, binary)
                before_doc, before_bin = P.read_glb(path)
                before = curves(before_doc, before_bin)
                P.main([path])
                after_doc, after_bin = P.read_glb(path)
                after = curves(after_doc, after_bin)
                dropped = set(before) - set(after)
                self.assertTrue(dropped, "the added resting curves stayed")
                self.assertTrue(all(k[1] == 1 and k[2] == "scale" for k in dropped), sorted(dropped)[:3])
                for key, value in after.items():
                    self.assertEqual(value, before[key], key)
                for mi, mesh in enumerate(before_doc["meshes"]):
                    for pi, prim in enumerate(mesh["primitives"]):
                        for attr, acc in prim["attributes"].items():
                            new_acc = after_doc["meshes"][mi]["primitives"][pi]["attributes"][attr]
                            self.assertEqual(P.floats(after_doc, after_bin, new_acc),
                                             P.floats(before_doc, before_bin, acc), (mi, pi, attr))
                # A second pass finds nothing more to drop.
                size = os.path.getsize(path)
                P.main([path])
                self.assertEqual(os.path.getsize(path), size)

    def test_a_moving_curve_is_kept_in_every_clip(self):
        path = self.copy("rat_gray")
        doc, binary = P.read_glb(path)
        moving = {(ch["target"]["node"], ch["target"]["path"]) for a in doc["animations"] for ch in a["channels"]}
        P.main([path])
        doc2, _ = P.read_glb(path)
        kept = {(ch["target"]["node"], ch["target"]["path"]) for a in doc2["animations"] for ch in a["channels"]}
        self.assertEqual(kept, moving, "a committed model only holds moving curves")

    def test_broken_files_are_refused_naming_the_file(self):
        good = open(os.path.join(ROOT, "content", "models", "rat_gray.glb"), "rb").read()
        cases = {"short": b"not a model", "not glTF": b"x" * 40, "cut short": good[: len(good) // 2]}
        for label, data in cases.items():
            with self.subTest(label=label):
                path = os.path.join(self.dir, "bad.glb")
                with open(path, "wb") as f:
                    f.write(data)
                with self.assertRaises(SystemExit) as caught:
                    P.main([path])
                self.assertIn(path, str(caught.exception))
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), data, "a refused file is left as it was")


if __name__ == "__main__":
    unittest.main()
