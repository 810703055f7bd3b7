# Shared building blocks for the model generator. Every model of the game is
# built here from code: low-poly parts (boxes, tapered prisms, balls) with
# flat faces coloured per part from one palette, an armature whose bones the
# parts are bound to, and keyframed actions that become the model's clips.
#
# Blender's axes: a model faces -Y with +Z up; the exporter turns that into
# the file's +Z forward, +Y up, which the game reads as its own forward and up.
# Heights are metres from the ground (the model's origin sits on the ground).
#
# Run by Blender in background mode, never by the game:
#   blender -b --factory-startup --python tools/models/make_cat.py -- OUT_DIR
import math
import os
import sys

import bmesh
import bpy
from mathutils import Euler, Matrix, Quaternion, Vector

# ---------------------------------------------------------------------------
# Palette: every colour of every model comes from here, so the city, the
# animals and the people read as one world.

PALETTE = {
    # animals
    "ginger": (0.93, 0.52, 0.18), "ginger_dark": (0.62, 0.30, 0.10),
    "tabby": (0.52, 0.52, 0.55), "tabby_dark": (0.30, 0.30, 0.33),
    "coal": (0.12, 0.12, 0.14), "coal_light": (0.25, 0.25, 0.28),
    "cream": (0.93, 0.88, 0.78), "seal": (0.36, 0.24, 0.17),
    "pink": (0.92, 0.55, 0.60), "eye": (0.15, 0.55, 0.25), "eye_dark": (0.05, 0.05, 0.05),
    "rat_gray": (0.55, 0.56, 0.60), "rat_brown": (0.50, 0.30, 0.14),
    "rat_black": (0.08, 0.08, 0.09), "rat_white": (0.96, 0.96, 0.94),
    "dog_tan": (0.72, 0.53, 0.30), "dog_brown": (0.38, 0.24, 0.14),
    "dog_dark": (0.18, 0.14, 0.12), "collar": (0.80, 0.15, 0.15),
    # people
    "skin_light": (0.95, 0.78, 0.64), "skin_mid": (0.80, 0.58, 0.42), "skin_dark": (0.45, 0.30, 0.20),
    "hair_dark": (0.15, 0.10, 0.07), "hair_blond": (0.85, 0.70, 0.38), "hair_red": (0.60, 0.22, 0.10),
    "shirt_blue": (0.22, 0.40, 0.72), "shirt_green": (0.25, 0.58, 0.35), "shirt_red": (0.78, 0.22, 0.22),
    "dress_purple": (0.55, 0.30, 0.65), "dress_yellow": (0.95, 0.78, 0.25),
    "jeans": (0.20, 0.25, 0.40), "trousers": (0.28, 0.26, 0.24), "shoe": (0.12, 0.10, 0.10),
    # city
    "asphalt": (0.24, 0.24, 0.26), "marking": (0.95, 0.95, 0.90), "kerb": (0.62, 0.62, 0.60),
    "pavement": (0.70, 0.68, 0.64), "pavement_dark": (0.58, 0.56, 0.53),
    "brick": (0.70, 0.38, 0.28), "plaster": (0.90, 0.84, 0.70), "concrete": (0.62, 0.64, 0.68),
    "teal_wall": (0.40, 0.62, 0.62), "roof": (0.35, 0.30, 0.30), "window": (0.55, 0.75, 0.90),
    "window_frame": (0.95, 0.95, 0.92), "door": (0.45, 0.28, 0.18),
    "grass": (0.40, 0.62, 0.30), "leaf": (0.28, 0.55, 0.25), "leaf_light": (0.45, 0.68, 0.30),
    "bark": (0.42, 0.28, 0.18), "wood": (0.62, 0.42, 0.24), "iron": (0.22, 0.23, 0.25),
    "lamp_glow": (1.00, 0.93, 0.65), "tyre": (0.10, 0.10, 0.11), "glass": (0.55, 0.70, 0.80),
    "car_red": (0.82, 0.16, 0.15), "car_blue": (0.18, 0.36, 0.78), "car_yellow": (0.95, 0.75, 0.15),
    "chrome": (0.80, 0.80, 0.82), "light_front": (1.0, 0.98, 0.85), "light_back": (0.85, 0.10, 0.10),
    "paving": (0.60, 0.57, 0.52), "paving_dark": (0.51, 0.48, 0.44), "brick_dark": (0.50, 0.26, 0.19),
    "fence_wood": (0.55, 0.40, 0.26), "sign_green": (0.14, 0.45, 0.30), "cloud": (0.97, 0.97, 0.98),
    "cloud_shade": (0.84, 0.86, 0.90),
    # household props
    "plastic_blue": (0.28, 0.50, 0.88), "plastic_orange": (0.95, 0.58, 0.12),
    "cardboard": (0.66, 0.48, 0.28), "pot": (0.72, 0.38, 0.24), "soil": (0.28, 0.20, 0.14),
    "white": (0.95, 0.95, 0.95),
}


def colour(c):
    return PALETTE[c] if isinstance(c, str) else c


# ---------------------------------------------------------------------------
# Parts: triangles and quads gathered in plain lists, each face with a colour
# and the bone it belongs to.

class Builder:
    def __init__(self):
        self.verts = []   # Vector
        self.faces = []   # (indices, colour, bone)
        self.open_faces = set()  # faces that are no closed part's: they keep the side they were given

    def _add(self, pts, faces, col, bone, matrix):
        base = len(self.verts)
        for p in pts:
            self.verts.append(matrix @ Vector(p))
        for f in faces:
            self.faces.append(([base + i for i in f], colour(col), bone))

    def polygon(self, points, faces, col, bone=None):
        """Points already placed (model space) and faces by index into them."""
        self._add(points, faces, col, bone, Matrix.Identity(4))

    def box(self, centre, size, col, bone=None, rot=(0, 0, 0), taper=1.0):
        """An axis box (size x, y, z) around centre; taper < 1 narrows the top in x and y."""
        sx, sy, sz = (s / 2 for s in size)
        t = taper
        pts = [(-sx, -sy, -sz), (sx, -sy, -sz), (sx, sy, -sz), (-sx, sy, -sz),
               (-sx * t, -sy * t, sz), (sx * t, -sy * t, sz), (sx * t, sy * t, sz), (-sx * t, sy * t, sz)]
        faces = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
        self._add(pts, faces, col, bone, _placement(centre, rot))

    def prism(self, centre, radius, height, col, bone=None, sides=6, rot=(0, 0, 0), top=None, caps=True):
        """A closed n-sided prism along z (a cylinder at low detail); `top` is the top radius."""
        top = radius if top is None else top
        pts = []
        for ring, (r, z) in enumerate(((radius, -height / 2), (top, height / 2))):
            for i in range(sides):
                a = 2 * math.pi * (i + 0.5) / sides
                pts.append((r * math.cos(a), r * math.sin(a), z))
        faces = [(i, (i + 1) % sides, sides + (i + 1) % sides, sides + i) for i in range(sides)]
        if caps:
            faces.append(tuple(reversed(range(sides))))
            faces.append(tuple(sides + i for i in range(sides)))
        self._add(pts, faces, col, bone, _placement(centre, rot))

    def ball(self, centre, radii, col, bone=None, rings=4, segments=8, rot=(0, 0, 0)):
        """A low-poly ellipsoid with radii (x, y, z)."""
        rx, ry, rz = radii if isinstance(radii, (tuple, list)) else (radii, radii, radii)
        pts = [(0, 0, -rz)]
        for r in range(1, rings):
            phi = math.pi * r / rings - math.pi / 2
            for s in range(segments):
                th = 2 * math.pi * s / segments
                pts.append((rx * math.cos(phi) * math.cos(th), ry * math.cos(phi) * math.sin(th), rz * math.sin(phi)))
        pts.append((0, 0, rz))
        faces = []
        top = len(pts) - 1
        for s in range(segments):
            faces.append((0, 1 + (s + 1) % segments, 1 + s))
        for r in range(rings - 2):
            a, b = 1 + r * segments, 1 + (r + 1) * segments
            for s in range(segments):
                n = (s + 1) % segments
                faces.append((a + s, a + n, b + n, b + s))
        last = 1 + (rings - 2) * segments
        for s in range(segments):
            faces.append((last + s, last + (s + 1) % segments, top))
        self._add(pts, faces, col, bone, _placement(centre, rot))

    def limb(self, a, b, r0, r1, col, bone=None, sides=6):
        """A tapered prism from point a to point b (radius r0 at a, r1 at b)."""
        a, b = Vector(a), Vector(b)
        d = b - a
        rot = d.to_track_quat('Z', 'Y').to_euler()
        self.prism(tuple((a + b) / 2), r0, d.length, col, bone, sides, rot=(rot.x, rot.y, rot.z), top=r1)

    def panel(self, centre, size, facing, col, bone=None):
        """A flat rectangle of `size` (width, height) that shows only from the
        side `facing` ("-y", "+y", "-x", "+x", "+z"): a window, a sign or a
        flagstone laid on a face, two triangles instead of a box's twelve."""
        w, h = size[0] / 2, size[1] / 2
        cx, cy, cz = centre
        if facing in ("-y", "+y"):
            pts = [(cx - w, cy, cz - h), (cx + w, cy, cz - h), (cx + w, cy, cz + h), (cx - w, cy, cz + h)]
        elif facing in ("-x", "+x"):
            pts = [(cx, cy - w, cz - h), (cx, cy + w, cz - h), (cx, cy + w, cz + h), (cx, cy - w, cz + h)]
        else:
            pts = [(cx - w, cy - h, cz), (cx + w, cy - h, cz), (cx + w, cy + h, cz), (cx - w, cy + h, cz)]
        out = Vector({"-y": (0, -1, 0), "+y": (0, 1, 0), "-x": (-1, 0, 0), "+x": (1, 0, 0), "+z": (0, 0, 1)}[facing])
        a, b, c = (Vector(p) for p in pts[:3])
        if (b - a).cross(c - b).dot(out) < 0:
            pts.reverse()
        self.open_faces.add(len(self.faces))
        self._add(pts, [(0, 1, 2, 3)], col, bone, Matrix.Identity(4))

    def quad(self, corners, col, bone=None):
        """One flat face from four points (counter-clockwise seen from its front)."""
        self._add(corners, [(0, 1, 2, 3)], col, bone, Matrix.Identity(4))

    def mesh_object(self, name, smooth=False):
        me = bpy.data.meshes.new(name)
        me.from_pydata([tuple(v) for v in self.verts], [], [f[0] for f in self.faces])
        # Every part is a closed solid: face it outwards whatever order its corners came in.
        bm = bmesh.new()
        bm.from_mesh(me)
        bm.faces.ensure_lookup_table()
        bmesh.ops.recalc_face_normals(bm, faces=[f for i, f in enumerate(bm.faces) if i not in self.open_faces])
        bm.to_mesh(me)
        bm.free()
        me.update()
        # Planar texture coordinates, so every model carries the same vertex layout.
        me.uv_layers.new(name="UVMap")
        # Colours per vertex (parts share no vertices, so a part keeps its colour).
        me.color_attributes.new(name="Col", type='BYTE_COLOR', domain='POINT')
        # (adding a layer moves the others: look both up afresh)
        vc = me.color_attributes["Col"]
        me.color_attributes.active_color = vc
        uv = me.uv_layers["UVMap"]
        for poly, (_, col, _) in zip(me.polygons, self.faces):
            n = poly.normal
            axis = max(range(3), key=lambda i: abs(n[i]))
            for li in poly.loop_indices:
                vc.data[me.loops[li].vertex_index].color = (col[0], col[1], col[2], 1.0)
                p = me.vertices[me.loops[li].vertex_index].co
                u, v = [(p.y, p.z), (p.x, p.z), (p.x, p.y)][axis]
                uv.data[li].uv = (u, v)
            poly.use_smooth = smooth
        obj = bpy.data.objects.new(name, me)
        bpy.context.scene.collection.objects.link(obj)
        mat = bpy.data.materials.get("Palette") or _palette_material()
        me.materials.append(mat)
        return obj

    def bind(self, obj, armature):
        """Each vertex follows the bone of the faces it belongs to (weight 1)."""
        groups = {}
        for idx, _, bone in self.faces:
            if bone is None:
                continue
            g = groups.get(bone) or obj.vertex_groups.new(name=bone)
            groups[bone] = g
            g.add(idx, 1.0, 'REPLACE')
        obj.parent = armature
        mod = obj.modifiers.new("Armature", 'ARMATURE')
        mod.object = armature


def _placement(centre, rot):
    return Matrix.Translation(Vector(centre)) @ Euler(rot).to_matrix().to_4x4()


def _palette_material():
    mat = bpy.data.materials.new("Palette")
    mat.use_nodes = True
    mat.use_backface_culling = True
    bsdf = mat.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (1, 1, 1, 1)
    bsdf.inputs["Roughness"].default_value = 1.0
    bsdf.inputs["Specular"].default_value = 0.0
    return mat


# ---------------------------------------------------------------------------
# Scene, armature and actions

def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = 30
    return scene


def armature(name, bones):
    """bones: list of (name, head, tail, parent or None). Returns the armature object."""
    arm = bpy.data.armatures.new(name + "_rig")
    obj = bpy.data.objects.new(name, arm)
    bpy.context.scene.collection.objects.link(obj)
    bpy.context.view_layer.objects.active = obj
    bpy.ops.object.mode_set(mode='EDIT')
    made = {}
    for bname, head, tail, parent in bones:
        eb = arm.edit_bones.new(bname)
        eb.head, eb.tail = Vector(head), Vector(tail)
        eb.roll = 0
        if parent:
            eb.parent = made[parent]
        made[bname] = eb
    bpy.ops.object.mode_set(mode='OBJECT')
    for pb in obj.pose.bones:
        pb.rotation_mode = 'QUATERNION'
    return obj


def action(arm, name, length, keys, loop=True, wrap=None):
    """Makes an action on `arm` from keys: {bone: [(time, (rx, ry, rz) degrees, offset or None), ...]}.

    Rotations are about the model's axes (x: the model's left, y: backwards,
    z: up; applied x, then y, then z) at the bone's head; offsets move the
    bone from its rest place in the model's axes (metres). Looping clips repeat their first key at `length`.
    The action goes on its own NLA track so the exporter writes it as a clip.
    """
    fps = bpy.context.scene.render.fps
    act = bpy.data.actions.new(name)
    # Read by the game as the clip's wrap mode (exported as the clip's extras).
    act["wrapMode"] = wrap or ("Loop" if loop else "Once")
    arm.animation_data_create()
    arm.animation_data.action = act
    for bone, frames in keys.items():
        pb = arm.pose.bones[bone]
        rest = pb.bone.matrix_local.to_quaternion()
        rest_inv = rest.inverted()
        if loop and frames and frames[-1][0] < length:
            frames = list(frames) + [(length, frames[0][1], frames[0][2] if len(frames[0]) > 2 else None)]
        for fr in frames:
            t, rot = fr[0], fr[1]
            off = fr[2] if len(fr) > 2 else None
            frame = 1 + t * fps
            q = Euler([math.radians(a) for a in rot], 'XYZ').to_quaternion()
            pb.rotation_quaternion = rest_inv @ q @ rest
            pb.keyframe_insert("rotation_quaternion", frame=frame)
            if off is not None:
                pb.location = rest_inv @ Vector(off)
                pb.keyframe_insert("location", frame=frame)
        pb.rotation_quaternion = Quaternion()
        pb.location = Vector()
    for fc in act.fcurves:
        for kp in fc.keyframe_points:
            kp.interpolation = 'LINEAR'
    track = arm.animation_data.nla_tracks.new()
    track.name = name
    strip = track.strips.new(name, 1, act)
    strip.name = name
    arm.animation_data.action = None
    return act


def hold(arm, name, pose):
    """A pose as a clip: the same keys at its start and after one second."""
    return action(arm, name, 1.0, {b: [(0, r, o), (1.0, r, o)] for b, (r, o) in pose.items()}, loop=False,
                  wrap="HoldLast")


def export(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    bpy.context.scene.frame_start = 1
    bpy.ops.export_scene.gltf(
        filepath=path, export_format='GLB', export_animations=True, export_nla_strips=True,
        export_force_sampling=True, export_frame_step=3, export_colors=True, export_normals=True,
        export_texcoords=True, export_skins=True, export_all_influences=False, export_yup=True,
        export_apply=False, export_materials='EXPORT', export_cameras=False, export_lights=False,
        export_extras=True, export_def_bones=False, export_optimize_animation_size=False)
    print("wrote", path)


def out_dir():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if argv:
        return argv[0]
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "models")


def static_model(name, build, directory=None):
    """A model with no armature: `build(b)` fills a Builder; written as NAME.glb."""
    reset()
    b = Builder()
    build(b)
    b.mesh_object(name)
    export(os.path.join(directory or out_dir(), name + ".glb"))
