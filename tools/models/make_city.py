# The city kit: street pieces (10 m tiles), pavements, crossings, buildings
# of several heights with windows, the park (grass, trees, benches, hedge),
# yards, boundary walls, fences, signs and planters, cars, street lamps,
# clouds and the household props of the test level.
#
# Street pieces, buildings, park pieces, lamps and cars are at their real
# size with their origin on the ground at their centre, their front (a
# building's door, a car's bonnet) towards -Y. The household props fill a
# 1 x 1 x 1 box around their origin, because the levels size each prop by its
# object's scale (the same scale sizes its collider).
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402
from mathutils import Vector  # noqa: E402

OUT = kit.out_dir()


def model(name, build, unit=None):
    kit.reset()
    b = kit.Builder()
    build(b)
    if unit:
        # Fit the prop designed at `unit` size (x, y, z) into a unit box around the origin.
        sx, sy, sz = unit
        b.verts = [Vector((v.x / sx, v.y / sy, (v.z - sz / 2) / sz)) for v in b.verts]
    b.mesh_object(name)
    kit.export(os.path.join(OUT, name + ".glb"))


# ---------------------------------------------------------------------------
# Street pieces

def asphalt(b):
    b.box((0, 0, -0.05), (10, 10, 0.1), "asphalt")


def road_straight(b):
    asphalt(b)
    for y in (-3.75, -1.25, 1.25, 3.75):
        b.box((0, y, 0.003), (0.15, 1.5, 0.006), "marking")
    for x in (-4.6, 4.6):
        b.box((x, 0, 0.003), (0.12, 10, 0.006), "marking")


def road_crossing(b):
    asphalt(b)
    for i in range(7):
        b.box((-3.9 + i * 1.3, 0, 0.003), (0.65, 3.0, 0.006), "marking")
    for x in (-4.6, 4.6):
        for y in (-3.5, 3.5):
            b.box((x, y, 0.003), (0.12, 3.0, 0.006), "marking")


def road_junction(b):
    asphalt(b)
    for x in (-2.5, 2.5):
        b.box((x, -4.6, 0.003), (4.4, 0.3, 0.006), "marking")
        b.box((-x, 4.6, 0.003), (4.4, 0.3, 0.006), "marking")


def pavement(b):
    """10 m of pavement, 3 m deep, 0.15 m high; the kerb on its -Y side."""
    b.box((0, 0.1, 0.07), (10, 2.8, 0.14), "pavement")
    b.box((0, -1.4, 0.075), (10, 0.2, 0.15), "kerb")
    for x in range(-4, 5, 2):
        b.box((x, 0.1, 0.141), (0.04, 2.8, 0.004), "pavement_dark")
    b.box((0, 0.1, 0.141), (10, 0.04, 0.004), "pavement_dark")


def pavement_corner(b):
    b.box((0.1, 0.1, 0.07), (2.8, 2.8, 0.14), "pavement")
    b.box((0, -1.4, 0.075), (3.0, 0.2, 0.15), "kerb")
    b.box((-1.4, 0.1, 0.075), (0.2, 2.8, 0.15), "kerb")


# ---------------------------------------------------------------------------
# Buildings: width along x, depth along y, floors of 3.2 m.

def building(width, depth, floors, wall, door=True, shop=False, floor_h=3.2):
    height = floors * floor_h + 0.4

    def build(b):
        b.box((0, 0, height / 2), (width, depth, height), wall)
        b.box((0, 0, height + 0.15), (width + 0.3, depth + 0.3, 0.3), "roof")
        b.box((0, 0, 0.25), (width + 0.1, depth + 0.1, 0.5), "concrete")
        for floor in range(floors):
            z = 1.7 + floor * floor_h
            if floor == 0 and shop:
                b.box((0, -depth / 2 - 0.02, 1.5), (width * 0.7, 0.06, 2.0), "window")
                b.box((0, -depth / 2 - 0.6, 2.9), (width * 0.8, 1.2, 0.12), "shirt_red", rot=(-0.25, 0, 0))
                continue
            n = max(1, int(width // 2.6))
            for i in range(n):
                x = -width / 2 + width * (i + 0.5) / n
                if floor == 0 and door and i == n // 2:
                    b.box((x, -depth / 2 - 0.03, 1.2), (1.2, 0.08, 2.3), "door")
                    b.box((x, -depth / 2 - 0.01, 1.25), (1.4, 0.05, 2.5), "window_frame")
                    continue
                for side in (-1, 1):
                    facing = "+y" if side > 0 else "-y"
                    b.panel((x, side * (depth / 2 + 0.03), z), (1.1, 1.4), facing, "window")
                    b.panel((x, side * (depth / 2 + 0.015), z), (1.3, 1.6), facing, "window_frame")
            m = max(1, int(depth // 2.6))
            for i in range(m):
                y = -depth / 2 + depth * (i + 0.5) / m
                for side in (-1, 1):
                    facing = "+x" if side > 0 else "-x"
                    b.panel((side * (width / 2 + 0.03), y, z), (1.1, 1.4), facing, "window")
                    b.panel((side * (width / 2 + 0.015), y, z), (1.3, 1.6), facing, "window_frame")
    return build


# ---------------------------------------------------------------------------
# Park and street furniture

def park_grass(b):
    b.box((0, 0, 0.025), (10, 10, 0.05), "grass")
    for x, y in ((-3, 2), (2.5, -3), (1, 3.5), (-2, -1.5), (3.6, 1.2)):
        b.box((x, y, 0.052), (0.8, 0.6, 0.004), "leaf")


def park_tree(b):
    b.prism((0, 0, 1.2), 0.18, 2.4, "bark", sides=6, top=0.12)
    b.ball((0, 0, 3.0), (1.4, 1.4, 1.2), "leaf", rings=4, segments=8)
    b.ball((0.6, 0.3, 3.7), (0.9, 0.9, 0.8), "leaf_light", rings=4, segments=7)
    b.ball((-0.6, -0.4, 3.5), (0.8, 0.8, 0.7), "leaf", rings=3, segments=7)


def park_tree_pine(b):
    b.prism((0, 0, 0.6), 0.16, 1.2, "bark", sides=6)
    for i, (r, z) in enumerate(((1.4, 1.9), (1.1, 3.0), (0.75, 4.0))):
        b.prism((0, 0, z), r, 1.4, "leaf" if i % 2 == 0 else "leaf_light", sides=7, top=0.05)


def park_bench(b):
    for i in range(3):
        b.box((0, -0.2 + i * 0.2, 0.45), (1.8, 0.16, 0.05), "wood")
    for i in range(2):
        b.box((0, 0.28, 0.65 + i * 0.2), (1.8, 0.05, 0.14), "wood", rot=(0.15, 0, 0))
    for x in (-0.75, 0.75):
        b.box((x, 0, 0.22), (0.08, 0.5, 0.44), "iron")
        b.box((x, 0.3, 0.6), (0.08, 0.06, 0.5), "iron")


def hedge(b):
    b.box((0, 0, 0.5), (4, 0.9, 1.0), "leaf", taper=0.9)


def street_lamp(b):
    b.prism((0, 0, 0.15), 0.16, 0.3, "iron", sides=8)
    b.prism((0, 0, 2.4), 0.07, 4.5, "iron", sides=8, top=0.05)
    b.box((0, -0.45, 4.6), (0.08, 0.9, 0.08), "iron")
    b.box((0, -0.85, 4.5), (0.35, 0.5, 0.18), "iron", taper=0.8)
    b.box((0, -0.85, 4.4), (0.28, 0.4, 0.04), "lamp_glow")


def bin_(b):
    b.prism((0, 0, 0.45), 0.28, 0.9, "shirt_green", sides=8, top=0.3)
    b.prism((0, 0, 0.92), 0.32, 0.06, "iron", sides=8)


def car(paint):
    def build(b):
        # 4.2 m long along y, 1.8 wide, front at -y.
        b.box((0, 0, 0.62), (1.8, 4.2, 0.6), paint)
        b.box((0, 0.25, 1.17), (1.6, 2.2, 0.55), paint, taper=0.85)
        b.box((0, -0.85, 1.15), (1.45, 0.06, 0.42), "glass", rot=(0.5, 0, 0))
        b.box((0, 1.37, 1.15), (1.45, 0.06, 0.42), "glass", rot=(-0.5, 0, 0))
        for x in (-0.81, 0.81):
            b.box((x, 0.25, 1.17), (0.04, 1.7, 0.36), "glass")
        for x in (-0.6, 0.6):
            b.box((x, -2.11, 0.72), (0.35, 0.04, 0.16), "light_front")
            b.box((x, 2.11, 0.72), (0.35, 0.04, 0.14), "light_back")
        b.box((0, -2.12, 0.45), (1.7, 0.08, 0.15), "chrome")
        b.box((0, 2.12, 0.45), (1.7, 0.08, 0.15), "chrome")
        for x in (-0.82, 0.82):
            for y in (-1.35, 1.35):
                b.prism((x, y, 0.34), 0.34, 0.26, "tyre", sides=10, rot=(0, math.pi / 2, 0))
                b.prism((x * 1.02, y, 0.34), 0.18, 0.24, "chrome", sides=8, rot=(0, math.pi / 2, 0))
    return build


# ---------------------------------------------------------------------------
# Yards, walls, fences and signs: what bounds and fills the blocks behind
# the buildings, and the clouds over the city.

def yard_paving(b):
    """10 m square of flagstones in two shades, laid side by side (no stone
    over another, so each spot of a yard is drawn once), on a thin edge."""
    for i in range(8):
        for j in range(8):
            b.panel((-4.375 + i * 1.25, -4.375 + j * 1.25, 0.02), (1.25, 1.25), "+z",
                    "paving_dark" if (i + j) % 2 == 0 else "paving")
    for facing, centre in (("-y", (0, -5, 0.01)), ("+y", (0, 5, 0.01)), ("-x", (-5, 0, 0.01)), ("+x", (5, 0, 0.01))):
        b.panel(centre, (10, 0.02), facing, "paving_dark")


def brick_wall(b):
    """A 10 m length of boundary wall, 2.2 m high and 0.8 m deep: brick
    between pillars, a coping along the top, a plinth, and a poster and a
    no-parking sign on its front (-Y)."""
    b.box((0, 0, 0.15), (10, 0.9, 0.3), "concrete")
    b.box((0, 0, 1.1), (10, 0.7, 1.9), "brick")
    b.box((0, 0, 2.1), (10.05, 0.9, 0.12), "kerb")
    for x in (-5, 0, 5):
        b.box((x, 0, 1.15), (0.8, 0.95, 2.3), "brick_dark")
        b.box((x, 0, 2.35), (0.9, 1.05, 0.1), "kerb")
    for x in (-3.75, -1.25, 1.25, 3.75):
        for z in (0.75, 1.45):
            b.panel((x, -0.36, z), (2.0, 0.05), "-y", "brick_dark")
    b.panel((-2.5, -0.365, 1.25), (1.3, 1.0), "-y", "white")
    b.panel((-2.5, -0.375, 1.3), (1.1, 0.6), "-y", "shirt_blue")
    b.panel((-2.5, -0.375, 0.9), (1.1, 0.12), "-y", "shirt_red")
    b.prism((2.5, -0.38, 1.5), 0.28, 0.03, "shirt_red", sides=12, rot=(math.pi / 2, 0, 0))
    b.prism((2.5, -0.40, 1.5), 0.2, 0.02, "shirt_blue", sides=12, rot=(math.pi / 2, 0, 0))


def fence(b):
    """A 10 m wooden fence, 1.4 m high, posts every 2.5 m."""
    for x in (-5, -2.5, 0, 2.5, 5):
        b.box((x, 0, 0.75), (0.14, 0.14, 1.5), "fence_wood")
    for z in (0.45, 1.15):
        b.box((0, 0.08, z), (10, 0.04, 0.12), "fence_wood")
    for i in range(40):
        b.box((-4.875 + i * 0.25, -0.01, 0.7), (0.16, 0.03, 1.3), "wood" if i % 2 else "fence_wood")


def street_sign(b):
    """A pole with two street-name plates and a round sign."""
    b.prism((0, 0, 1.4), 0.05, 2.8, "iron", sides=8)
    b.box((0.35, 0, 2.65), (0.8, 0.04, 0.22), "sign_green")
    b.box((0.35, -0.025, 2.65), (0.7, 0.01, 0.05), "white")
    b.box((0, 0.35, 2.38), (0.04, 0.8, 0.22), "sign_green")
    b.box((-0.025, 0.35, 2.38), (0.01, 0.7, 0.05), "white")
    b.prism((0, -0.04, 1.95), 0.25, 0.03, "white", sides=12, rot=(math.pi / 2, 0, 0))
    b.prism((0, -0.06, 1.95), 0.2, 0.02, "shirt_blue", sides=12, rot=(math.pi / 2, 0, 0))


def planter(b):
    """A wooden planter box of shrubs and flowers, 1.6 x 0.6 m."""
    b.box((0, 0, 0.25), (1.6, 0.6, 0.5), "wood")
    b.box((0, 0, 0.5), (1.65, 0.65, 0.05), "fence_wood")
    for i, x in enumerate((-0.5, 0, 0.5)):
        b.ball((x, 0, 0.7), (0.32, 0.3, 0.28), "leaf" if i % 2 else "leaf_light", rings=3, segments=7)
    for x, c in ((-0.25, "shirt_red"), (0.3, "dress_yellow"), (-0.65, "dress_purple")):
        b.ball((x, -0.18, 0.88), (0.08, 0.08, 0.07), c, rings=3, segments=5)


def cloud(b):
    """A fair-weather cloud about 30 m across, lit from above."""
    for x, y, z, r in ((0, 0, 0, 9), (-9, 2, -1.5, 6.5), (9, -1, -1, 7), (4, 5, 2, 6), (-4, -4, 1.5, 6)):
        b.ball((x, y, z + 6), (r * 1.3, r, r * 0.55), "cloud", rings=4, segments=9)
    b.ball((0, 0, 3.5), (18, 9, 2.2), "cloud_shade", rings=3, segments=10)


# ---------------------------------------------------------------------------
# Household props of the test level (each fills the unit box)

def laundry_basket(b):
    b.box((0, 0, 0.3), (0.8, 0.6, 0.6), "plastic_blue", taper=1.1)
    b.box((0, 0, 0.62), (0.86, 0.66, 0.06), "plastic_blue")
    b.ball((0.1, 0, 0.64), (0.3, 0.22, 0.06), "white", rings=3, segments=6)
    b.ball((-0.18, 0.05, 0.65), (0.18, 0.16, 0.05), "shirt_red", rings=3, segments=6)


def detergent(b):
    b.box((0, 0, 0.2), (0.35, 0.25, 0.4), "plastic_orange")
    b.box((0, -0.126, 0.2), (0.26, 0.01, 0.2), "white")
    b.prism((0.08, 0, 0.45), 0.06, 0.1, "shirt_blue", sides=8)
    b.box((-0.09, 0, 0.44), (0.06, 0.12, 0.08), "plastic_orange")


def cardboard_box(b):
    b.box((0, 0, 0.3), (0.6, 0.6, 0.6), "cardboard")
    b.box((0, 0, 0.601), (0.14, 0.61, 0.004), "cream")
    b.box((0, -0.301, 0.5), (0.14, 0.004, 0.2), "cream")


def iron(b):
    b.box((0, 0, 0.05), (0.5, 0.3, 0.1), "chrome", taper=0.9)
    b.box((0.02, 0, 0.12), (0.44, 0.26, 0.06), "shirt_blue")
    b.box((0.02, 0, 0.25), (0.3, 0.06, 0.06), "shirt_blue")
    b.box((-0.12, 0, 0.18), (0.05, 0.06, 0.12), "shirt_blue")
    b.box((0.14, 0, 0.18), (0.05, 0.06, 0.12), "shirt_blue")


def potted_plant(leaves):
    def build(b):
        b.prism((0, 0, 0.09), 0.17, 0.18, "pot", sides=8, top=0.22)
        b.prism((0, 0, 0.17), 0.2, 0.02, "soil", sides=8)
        for i in range(leaves):
            a = 2 * math.pi * i / leaves
            b.ball((0.12 * math.cos(a), 0.12 * math.sin(a), 0.28), (0.1, 0.1, 0.1), "leaf" if i % 2 else "leaf_light",
                   rings=3, segments=5)
        b.ball((0, 0, 0.33), (0.12, 0.12, 0.07), "leaf", rings=3, segments=6)
    return build


PIECES = {
    "road_straight": road_straight, "road_crossing": road_crossing, "road_junction": road_junction,
    "pavement": pavement, "pavement_corner": pavement_corner,
    "building_shop": building(8, 6, 1, "plaster", shop=True),
    "building_low": building(8, 8, 2, "brick"),
    "building_mid": building(10, 8, 4, "teal_wall"),
    "building_tall": building(10, 10, 7, "concrete"),
    "building_narrow": building(5, 5, 3, "plaster"),
    "shop_front": building(6, 2, 2, "dress_yellow", shop=True, floor_h=2.8),
    "garage": building(5, 7, 1, "concrete", door=False, floor_h=3.6),
    "park_grass": park_grass, "park_tree": park_tree, "park_tree_pine": park_tree_pine, "park_bench": park_bench,
    "hedge": hedge, "street_lamp": street_lamp, "street_bin": bin_,
    "car_red": car("car_red"), "car_blue": car("car_blue"), "car_yellow": car("car_yellow"),
    "yard_paving": yard_paving, "brick_wall": brick_wall, "fence": fence, "street_sign": street_sign,
    "planter": planter, "cloud": cloud,
}

PROPS = {
    "ContainerLaundry": (laundry_basket, (0.86, 0.66, 0.69)),
    "Laundry_detergent": (detergent, (0.35, 0.25, 0.5)),
    "Props": (cardboard_box, (0.6, 0.6, 0.6)),
    "Iron_LOD_0": (iron, (0.5, 0.3, 0.28)),
    "Plant_1_LOD_0": (potted_plant(5), (0.5, 0.5, 0.4)),
    "Plant_1": (potted_plant(7), (0.5, 0.5, 0.4)),
}

for name, fn in PIECES.items():
    model(name, fn)
for name, (fn, size) in PROPS.items():
    model(name, fn, unit=size)
