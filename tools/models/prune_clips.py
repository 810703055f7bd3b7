#!/usr/bin/env python3
"""Drops the clip curves of a .glb that never move anything, and packs the file again.

The exporter samples every joint's translation, rotation and scale in every
clip. Most joints only turn: their translation and scale stay at rest in
every clip. A curve that holds its node's rest value in every clip of the
file is dropped from all of them (a joint no clip moves stays at rest
anyway); anything that moves in any clip is kept in every clip. Accessors
and buffer views nobody uses any more are removed and the binary chunk is
packed again, so the file is smaller and quicker to read.

    python3 tools/models/prune_clips.py content/models/woman_a.glb [more.glb ...]

Plain Python (struct, json): no Blender needed. Prints one line per file.
"""
import json
import struct
import sys

GLB_MAGIC = b"glTF"
JSON_CHUNK = 0x4E4F534A
BIN_CHUNK = 0x004E4942
COMPONENTS = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}
FLOAT = 5126
EPS = 1e-5


def read_glb(path):
    data = open(path, "rb").read()
    if len(data) < 12:
        raise SystemExit(f"{path}: not a glTF 2.0 binary file (only {len(data)} bytes)")
    magic, version, total = struct.unpack_from("<4sII", data, 0)
    if magic != GLB_MAGIC or version != 2:
        raise SystemExit(f"{path}: not a glTF 2.0 binary file")
    if total > len(data):
        raise SystemExit(f"{path}: cut short ({len(data)} of {total} bytes)")
    off, doc, binary = 12, None, b""
    while off < total:
        if off + 8 > total:
            raise SystemExit(f"{path}: a chunk header runs past the end of the file")
        length, kind = struct.unpack_from("<II", data, off)
        if off + 8 + length > total:
            raise SystemExit(f"{path}: a chunk runs past the end of the file")
        chunk = data[off + 8: off + 8 + length]
        if kind == JSON_CHUNK:
            doc = json.loads(chunk.decode("utf-8"))
        elif kind == BIN_CHUNK:
            binary = chunk
        off += 8 + length
    if doc is None:
        raise SystemExit(f"{path}: no JSON chunk")
    return doc, binary


def write_glb(path, doc, binary):
    text = json.dumps(doc, separators=(",", ":")).encode("utf-8")
    text += b" " * ((4 - len(text) % 4) % 4)
    binary += b"\0" * ((4 - len(binary) % 4) % 4)
    body = struct.pack("<II", len(text), JSON_CHUNK) + text
    if binary:
        body += struct.pack("<II", len(binary), BIN_CHUNK) + binary
    with open(path, "wb") as out:
        out.write(struct.pack("<4sII", GLB_MAGIC, 2, 12 + len(body)) + body)


def floats(doc, binary, index):
    acc = doc["accessors"][index]
    if acc["componentType"] != FLOAT:
        return None
    view = doc["bufferViews"][acc["bufferView"]]
    n = COMPONENTS[acc["type"]]
    stride = view.get("byteStride", 4 * n)
    base = view.get("byteOffset", 0) + acc.get("byteOffset", 0)
    return [struct.unpack_from(f"<{n}f", binary, base + i * stride) for i in range(acc["count"])]


def rest_value(node, path):
    if path == "translation":
        return tuple(node.get("translation", [0, 0, 0]))
    if path == "rotation":
        return tuple(node.get("rotation", [0, 0, 0, 1]))
    if path == "scale":
        return tuple(node.get("scale", [1, 1, 1]))
    return None


def holds_rest(values, rest):
    if values is None or rest is None:
        return False
    for v in values:
        if len(v) != len(rest):
            return False
        same = all(abs(a - b) <= EPS for a, b in zip(v, rest))
        # q and -q are one rotation
        flipped = len(v) == 4 and all(abs(a + b) <= EPS for a, b in zip(v, rest))
        if not (same or flipped):
            return False
    return True


def prune(doc, binary):
    anims = doc.get("animations", [])
    nodes = doc.get("nodes", [])
    # (node, path) -> still at rest in every clip so far
    still = {}
    for anim in anims:
        for ch in anim["channels"]:
            key = (ch["target"].get("node"), ch["target"]["path"])
            if key[0] is None:
                still[key] = False
                continue
            sampler = anim["samplers"][ch["sampler"]]
            ok = holds_rest(floats(doc, binary, sampler["output"]), rest_value(nodes[key[0]], key[1]))
            still[key] = still.get(key, True) and ok
    dropped = 0
    for anim in anims:
        kept_channels, kept_samplers, remap = [], [], {}
        for ch in anim["channels"]:
            key = (ch["target"].get("node"), ch["target"]["path"])
            if still.get(key):
                dropped += 1
                continue
            if ch["sampler"] not in remap:
                remap[ch["sampler"]] = len(kept_samplers)
                kept_samplers.append(anim["samplers"][ch["sampler"]])
            kept_channels.append(dict(ch, sampler=remap[ch["sampler"]]))
        anim["channels"], anim["samplers"] = kept_channels, kept_samplers
    return dropped


def pack(doc, binary):
    """Removes unused accessors and buffer views and packs the binary chunk."""
    used_acc = set()
    for mesh in doc.get("meshes", []):
        for prim in mesh["primitives"]:
            used_acc.update(prim.get("attributes", {}).values())
            if "indices" in prim:
                used_acc.add(prim["indices"])
            for target in prim.get("targets", []):
                used_acc.update(target.values())
    for skin in doc.get("skins", []):
        if "inverseBindMatrices" in skin:
            used_acc.add(skin["inverseBindMatrices"])
    for anim in doc.get("animations", []):
        for s in anim["samplers"]:
            used_acc.update((s["input"], s["output"]))
    acc_map = {old: new for new, old in enumerate(sorted(used_acc))}
    doc["accessors"] = [doc["accessors"][i] for i in sorted(used_acc)]
    for mesh in doc.get("meshes", []):
        for prim in mesh["primitives"]:
            prim["attributes"] = {k: acc_map[v] for k, v in prim.get("attributes", {}).items()}
            if "indices" in prim:
                prim["indices"] = acc_map[prim["indices"]]
            prim["targets"] = [{k: acc_map[v] for k, v in t.items()} for t in prim.get("targets", [])]
            if not prim["targets"]:
                del prim["targets"]
    for skin in doc.get("skins", []):
        if "inverseBindMatrices" in skin:
            skin["inverseBindMatrices"] = acc_map[skin["inverseBindMatrices"]]
    for anim in doc.get("animations", []):
        for s in anim["samplers"]:
            s["input"], s["output"] = acc_map[s["input"]], acc_map[s["output"]]

    used_views = {a["bufferView"] for a in doc["accessors"] if "bufferView" in a}
    used_views.update(img["bufferView"] for img in doc.get("images", []) if "bufferView" in img)
    view_map, out = {}, bytearray()
    views = []
    for old in sorted(used_views):
        view = dict(doc["bufferViews"][old])
        start = view.get("byteOffset", 0)
        chunk = binary[start: start + view["byteLength"]]
        out += b"\0" * ((4 - len(out) % 4) % 4)
        view["byteOffset"] = len(out)
        view["buffer"] = 0
        out += chunk
        view_map[old] = len(views)
        views.append(view)
    doc["bufferViews"] = views
    for a in doc["accessors"]:
        if "bufferView" in a:
            a["bufferView"] = view_map[a["bufferView"]]
    for img in doc.get("images", []):
        if "bufferView" in img:
            img["bufferView"] = view_map[img["bufferView"]]
    out += b"\0" * ((4 - len(out) % 4) % 4)
    doc["buffers"] = [{"byteLength": len(out)}]
    return bytes(out)


def main(paths):
    if not paths:
        raise SystemExit("prune_clips: no files given")
    for path in paths:
        doc, binary = read_glb(path)
        if not doc.get("animations"):
            print(f"{path}: no clips")
            continue
        before = len(binary)
        dropped = prune(doc, binary)
        binary = pack(doc, binary)
        write_glb(path, doc, binary)
        print(f"{path}: {dropped} resting curves dropped, binary {before} -> {len(binary)} bytes")


if __name__ == "__main__":
    main(sys.argv[1:])
