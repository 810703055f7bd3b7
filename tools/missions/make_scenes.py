#!/usr/bin/python3
"""Writes the mission scenes, their game-over sound and the scripted runs.

    /usr/bin/python3 tools/missions/make_scenes.py

Scenes (content/scenes/): Mission1 (catch 20 rats), Mission2 (the
forbidden-colour mission), Mission4 (survival, with the girl), ChallengeLight
and ChallengeHard (the two rows of timed levels; the hard row also runs the
colour rule). Each is the same small city block: two crossing streets
between four buildings, 28 rats (seven of each colour) sleeping along the
streets, four dogs on their rounds along them, people on the pavements who
call the dogs off, the cat with its camera and on-screen controls, the health bar,
and the in-play, start, pause, failure, game-over and completion screens.

The cat, its camera, the sun and the touch controls are copied from the test
level (content/scenes/test_level.json), so the cat plays the same everywhere.

Scripts (tests/data/missions/): for each scene one run that wins and one that
loses, moving the cat onto rats, people and dogs by their positions here.
Only the standard library is used; run it again after changing the layout
and commit what it writes.
"""
import json
import math
import os
import re
import struct
import wave
import sys

# --check: compare the committed output with what this makes (tools/generated_check.py).
if "--check" in sys.argv[1:]:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    import generated_check  # noqa: E402

    sys.exit(generated_check.run(__file__))

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CONTENT = os.path.join(ROOT, "content")
SCRIPTS = os.path.join(ROOT, "tests", "data", "missions")

COLOURS = ["Gray", "Brown", "Black", "White"]

# ---------------------------------------------------------------------------
# Layout

def rat_spots():
    """28 resting places along the two streets, at least 6 units apart, so
    that waking one rat (the cat within 3 units) never wakes its neighbour."""
    spots = []
    far = [-42, -36, -30, -24, -18, -12, 12, 18, 24, 30, 36, 42]
    for i, x in enumerate(far):
        spots.append((x, -4 if i % 2 else 4))
    for i, z in enumerate(far):
        spots.append((4 if i % 2 else -4, z))
    spots += [(-10, -10), (10, -10), (-10, 10), (10, 10)]
    return spots


RATS = []  # (name, colour, x, z)
for i, (x, z) in enumerate(rat_spots()):
    colour = COLOURS[i % 4]
    RATS.append(("Rat %s %d" % (colour, i // 4 + 1), colour, x, z))

CAT_START = (0, 0.05, -6)
GIRL = (0, 0, -46)
# The dogs walk the streets, one up and down each arm of the crossing, so a
# cat that hunts rats meets them. Once they give chase they
# run faster than the cat (6 units a second) and stay with it anywhere in the
# city: only a person who calls them off ends an attack. Four people walk
# the pavements near the junction, so one is a few seconds away from any
# street.
DOG_A = (40, 0, 2)
DOG_B = (-40, 0, -2)
DOG_C = (-2, 0, 40)
DOG_D = (2, 0, -40)
DOG_ROUTES = {"A": [(44, 2), (6, 2), (6, -2), (44, -2)], "B": [(-44, -2), (-6, -2), (-6, 2), (-44, 2)],
              "C": [(-2, 44), (-2, 6), (2, 6), (2, 44)], "D": [(2, -44), (2, -6), (-2, -6), (-2, -44)]}
DOG_PATROL_SPEED = 3.0
DOG_CHASE_SPEED = 7.5
DOG_CHASE_REACH = 75  # units from the junction: the whole city
CALLER = (-6, 0, 14)
CALLER_MAN2 = (12, 0, -6)
CALLER_WEST = (-14, 0, 6)
CALLER_SOUTH = (6, 0, -14)
BYSTANDER = (38, 0, -38)
# The people's walks along the pavements: caller, the caller who stays
# ("Man2"), the west and the south callers.
PEOPLE_WALKS = {"C": [(-6, 14), (-6, 30)], "M": [(12, -6), (28, -6)], "W": [(-14, 6), (-30, 6)],
                "S": [(6, -14), (6, -30)]}
# The dogs' rounds and the people's walks, as closed loops of (x, z).
ROUTES = list(DOG_ROUTES.values()) + list(PEOPLE_WALKS.values())


def rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "UiBox", "fields": {"anchorLow": list(anchor_min), "anchorHigh": list(anchor_max),
                                                 "offset": list(pos), "extraSize": list(size),
                                                 "pivot": list(pivot)}}


def fill_rect():
    return rect((0, 0), (1, 1))


def screen_rect():
    """The whole screen, under the strip a banner may cover too (a screen's tint)."""
    r = fill_rect()
    r["fields"]["screenEdges"] = True
    return r


# The skin shared with the menus (tools/scenes/make_menu_scenes.py): rounded
# buttons with an edge under them, cards for briefings and results, text by
# the engine's type scale (in millimetres) rather than by pixel size.
BUTTON = (1.0, 0.62, 0.16, 1)
BUTTON_EDGE = (0.78, 0.4, 0.06, 1)
CARD = (0.13, 0.16, 0.27, 0.95)
SHADOW = (0.05, 0.04, 0.1, 0.35)
INK = (0.16, 0.12, 0.1, 1)


def role_for(size):
    return "Title" if size >= 48 else "Heading" if size >= 34 else "Body" if size >= 26 else "Caption"


def text(name, value, size, rt, colour=(1, 1, 1, 1), align="MidCenter", extra=None):
    fields = {"text": value, "fontSize": size, "textRole": role_for(size), "alignment": align,
              "color": list(colour)}
    if extra:
        fields.update(extra)
    return {"name": name, "components": [rt, {"type": "Text", "fields": fields}]}


def card(name, rt, colour=CARD):
    """A rounded panel with a soft shadow: briefings and result screens."""
    return {"name": name, "components": [rt, {"type": "Image", "fields": {
        "color": list(colour), "rounding": 0.06, "shadowColor": list(SHADOW), "shadowDepth": 8}}]}


def button(name, label, bindings, rt, colour=BUTTON, picture=None):
    """A rounded button with its darker edge; `picture` (content/textures/ui/) shows an icon instead of text."""
    edge = BUTTON_EDGE if tuple(colour) == BUTTON else tuple(c * 0.6 for c in colour[:3]) + (colour[3],)
    children = [text("Label", label, 30, fill_rect(), INK)]
    if picture:
        children = [{"name": "Icon", "components": [rect((0.2, 0.2), (0.8, 0.8)), {"type": "Image", "fields": {
            "texture": "ui/" + picture, "catchesPointer": False}}]},
            text("Label", "", 30, fill_rect(), INK)]
    return {"name": name,
            "components": [rt, {"type": "Image", "fields": {"color": list(colour), "rounding": 0.28,
                                                            "shadowColor": list(edge), "shadowDepth": 6}},
                           {"type": "Button", "fields": {"onPress": bindings, "hoverColor": [0.95, 0.95, 0.95, 1],
                                                         "pressedColor": [0.8, 0.8, 0.8, 1],
                                                         "disabledColor": [0.7, 0.7, 0.72, 0.6]}}],
            "children": children}


def bind(obj, component, operation):
    return {"object": obj, "component": component, "operation": operation}


def canvas(name, order, children, active=True):
    obj = {"name": name,
           "components": [{"type": "UiRoot", "fields": {"drawOrder": order, "designSize": [1280, 720],
                                                        "matchHeight": 0.5}}],
           "children": children}
    if not active:
        obj["active"] = False
    return obj


def result_screen(name, order, title, subtitle, buttons, tint, title_band=(0.6, 0.8), buttons_at=0.25, extra=(),
                  with_card=True):
    """A full-screen veil with a card holding a title and a row of buttons (label, bindings)."""
    children = [
        # The veil over the game (under the banner's strip too) and, on it, the card the screen's words and
        # buttons sit on (both backdrops).
        {"name": "Panel", "components": [screen_rect(), {"type": "Image", "fields": {"color": list(tint)}}],
         "children": [card("Panel", rect((0.16, buttons_at - 0.1), (0.84, title_band[1] + 0.03)))] if with_card else []},
        text("Title", title, 64, rect((0, title_band[0]), (1, title_band[1]))),
    ] + list(extra)
    if subtitle:
        children.append(text("Subtitle", subtitle, 28, rect((0.1, 0.45), (0.9, 0.6)), extra={"wordWrap": True}))
    width = 260
    start = -(len(buttons) - 1) * (width + 30) / 2
    for i, (label, bindings) in enumerate(buttons):
        children.append(button(label.replace(" ", "") + "Button", label, bindings,
                               rect((0.5, buttons_at), (0.5, buttons_at), (start + i * (width + 30), 0), (width, 80))))
    return canvas(name, order, children, active=False)


def effect(name, order, label, colour):
    return canvas(name, order, [text("Label", label, 80, fill_rect(), colour)], active=False)


# The city kit (content/models, made by tools/models/make_city.py): street
# pieces are 10 m tiles, pavements 10 m by 3 m with the kerb on their +z side,
# buildings stand on their centre with the door on +z. A turn of 90 degrees
# brings +z to +x, -90 to -x, 180 to -z. Buildings, lamps, cars, trees,
# benches and the hedge are solid (colliders of their size); tiles are not.
KIT_SIZES = {  # width (x), height, depth (z) of each solid piece's collider
    "building_shop": (8, 3.6, 6), "building_low": (8, 6.8, 8), "building_mid": (10, 13.2, 8),
    "building_tall": (10, 22.8, 10), "building_narrow": (5, 10, 5), "shop_front": (6, 6, 2),
    "garage": (5, 4.0, 7), "car_red": (1.8, 1.4, 4.2), "car_blue": (1.8, 1.4, 4.2), "car_yellow": (1.8, 1.4, 4.2),
    "park_bench": (1.8, 0.9, 0.7), "hedge": (4, 1, 0.9), "fence": (10, 1.5, 0.2), "planter": (1.6, 0.9, 0.6),
}
ROUND_SIZES = {"street_lamp": (0.15, 4.6), "park_tree": (0.25, 2.6), "park_tree_pine": (0.25, 2.4),
               "street_bin": (0.3, 1), "street_sign": (0.1, 2.8)}  # radius, height

# The four blocks between the streets (x, z from -50 to 50; the streets and
# their pavements take -8..8). Each keeps a yard 4 m deep behind the
# pavements' corner, where a rat rests at (+-10, +-10); the dogs walk the
# streets and the callers the pavements (DOG_ROUTES, PEOPLE_WALKS), the
# bystander stands in the south-east yard, about (38, -38).
# (name, model, x, z, turn)
BUILDINGS = [
    # north-east: doors onto the east-west street (-z) and the north-south one (-x)
    ("Flats", "building_mid", 19, 16, 180), ("Brick House", "building_low", 31, 16, 180),
    ("Corner Shop", "building_shop", 42, 15, 180), ("Tower", "building_tall", 17, 30, -90),
    ("Narrow House NE", "building_narrow", 14.5, 42, -90),
    # north-west: doors to -z and +x
    ("Bakery", "building_low", -17, 16, 180), ("Teal Flats", "building_mid", -29, 16, 180),
    ("Garage", "garage", -40, 15.5, 180), ("Market", "building_shop", -15, 30, 90),
    ("Narrow House NW", "building_narrow", -14.5, 42, 90),
    # south-west: the park, and one house on the east-west street (door +z)
    ("Park House", "building_low", -40, -16, 0),
    # south-east: doors to +z and -x
    ("Cafe", "building_shop", 16, -15, 0), ("Office", "building_tall", 28, -17, 0),
    ("Red Brick", "building_low", 41, -16, 0), ("Long Flats", "building_mid", 16, -30, -90),
    ("Kiosk", "shop_front", 13, -42, -90),
]
PARKED = [("Parked Blue", "car_blue", -40, 10, 90), ("Parked Red", "car_red", 26, 30, 0),
          ("Parked Yellow", "car_yellow", 30, -10, 90)]
PARK_PIECES = [("Tree", "park_tree", -13, -22, 0), ("Tree", "park_tree", -24, -13, 0),
               ("Tree", "park_tree_pine", -27, -27, 0), ("Tree", "park_tree_pine", -18, -28, 0),
               ("Bench", "park_bench", -20, -12, 180), ("Bench", "park_bench", -12, -17, 90),
               ("Hedge", "hedge", -25, -20.5, 0), ("Bin", "street_bin", -11, -12, 0),
               ("Tree", "park_tree", -30, -44, 0), ("Tree", "park_tree_pine", -46, -30, 0),
               ("Tree", "park_tree", -20, -46, 0), ("Bench", "park_bench", -26, -48, 0),
               ("Hedge", "hedge", -47.5, -44, 90), ("Planter", "planter", -32, -31, 0)]
STREET_TILES = [-50, -40, -30, -20, 20, 30, 40, 50]  # tile centres along each street, beside the crossings
PAVEMENT_TILES = [13, 23, 33, 43, 53]  # pavement centres from the corner out, on both sides of a street
LAMPS = [15, 35]  # lamp places along each pavement, out from the junction
BLOCK_TILES = [13, 23, 33, 43, 53]  # centres of the 10 m yard or lawn squares that floor a block, from the corner out
# Lawn squares among the paved yards of the three built blocks (the
# south-west block is all park), by their centres.
YARD_LAWNS = {(-33, 33), (-43, 23), (33, -43), (43, -33), (23, 43)}

# What fills the yards behind the buildings and lines the boundary walls:
# (name, model, x, z, turn). All of it keeps clear of the rats' resting
# places, the dogs' rounds and the people's walks (checked below).
YARD_PIECES = [
    # north-east, the dogs' yard
    ("Bin", "street_bin", 47.8, 22, 0), ("Bin", "street_bin", 47.8, 23.2, 0),
    ("Bench", "park_bench", 27, 48.3, 180), ("Planter", "planter", 31, 48.6, 180),
    ("Tree", "park_tree", 24, 47, 0), ("Tree", "park_tree", 48, 48, 0), ("Planter", "planter", 48.5, 32, -90),
    ("Fence", "fence", 26, 23, 90), ("Sign", "street_sign", 23, 21.5, 0),
    # north-west, behind the bakery and the market
    ("Bench", "park_bench", -27, 48.3, 180), ("Tree", "park_tree", -24, 45, 0),
    ("Planter", "planter", -31, 48.6, 180), ("Bin", "street_bin", -47.8, 24, 0),
    ("Fence", "fence", -27, 26, 90), ("Tree", "park_tree_pine", -34, 27, 0),
    ("Car", "car_red", -46.5, 28, 0),
    # south-east, behind the cafe and the office
    ("Fence", "fence", 29, -34, 0), ("Bench", "park_bench", 48.3, -27, -90), ("Tree", "park_tree", 47, -47, 0),
    ("Planter", "planter", 26, -48.6, 0), ("Bin", "street_bin", 24, -23, 0), ("Bin", "street_bin", 25.2, -23, 0),
    ("Car", "car_blue", 30, -46.5, 90), ("Tree", "park_tree_pine", 36, -28, 0),
    # street corners: name signs at the junction's four pavements
    ("Sign", "street_sign", 7.6, 9.2, 180), ("Sign", "street_sign", -7.6, -9.2, 0),
    ("Bin", "street_bin", -7.6, 9.5, 0), ("Bin", "street_bin", 7.6, -9.5, 0),
]
# The rows of buildings beyond the boundary walls: the backdrop every street
# and yard looks out onto, in the order they stand. Low and middling ones,
# so the sky shows over them (and the frame has less to shade).
BACKDROP = ["building_low", "building_narrow", "building_mid", "building_shop", "building_low", "building_narrow",
            "building_low", "building_shop", "building_mid", "building_narrow", "building_low", "building_shop"]
MODEL_SIZES = {  # footprint (width along x, depth along z) of the buildings' models, unturned
    "building_shop": (8, 6), "building_low": (8, 8), "building_mid": (10, 8), "building_tall": (10, 10),
    "building_narrow": (5, 5)}
# Clouds over the city, far out over the backdrop: (x, height, z, turn).
CLOUDS = [(-150, 48, 120, 0), (40, 55, 170, 30), (160, 44, 60, 80), (170, 52, -70, 10), (60, 46, -170, 50),
          (-90, 50, -160, 120), (-170, 45, -20, 70), (-60, 60, 190, 160), (120, 58, 140, 20), (130, 50, -150, 100)]


def solid(name, model, x, z, turn, layer=None):
    obj = {"name": name, "position": [x, 0, z], "rotation": [0, turn, 0]}
    if layer:
        obj["layer"] = layer
    if model in KIT_SIZES:
        w, h, d = KIT_SIZES[model]
        shape = {"type": "BoxShape", "fields": {"size": [w, h, d], "center": [0, h / 2, 0]}}
    else:
        r, h = ROUND_SIZES[model]
        shape = {"type": "CapsuleShape", "fields": {"radius": r, "height": h, "center": [0, h / 2, 0]}}
    obj["components"] = [shape, {"type": "MeshView", "fields": {"neverMoves": True, "mesh": "model:" + model}}]
    return obj


def tile(name, model, x, y, z, turn, shadows=False):
    fields = {"neverMoves": True, "mesh": "model:" + model}
    if not shadows:
        fields["castShadows"] = False
    return {"name": name, "position": [x, y, z], "rotation": [0, turn, 0],
            "components": [{"type": "MeshView", "fields": fields}]}


def wall(name, x, z, sx, sz, turn):
    """A boundary wall 2 m high: its collider, and brick wall pieces along it
    facing into the city."""
    along_x = sx > sz
    pieces = [tile("Brick Wall %d" % i, "brick_wall", d if along_x else 0, 0, 0 if along_x else d, turn, shadows=True)
              for i, d in enumerate(range(-45, 50, 10))]
    return {"name": name, "position": [x, 0, z],
            "components": [{"type": "BoxShape", "fields": {"size": [sx, 2, sz], "center": [0, 1, 0]}}],
            "children": pieces}


def clear_of_walks(x, z, room):
    """Whether a solid piece at (x, z) keeps `room` metres from every rat's
    resting places, the dogs' rounds, the people's walks, the cat's start
    and the girl."""
    spots = [(r[2], r[3]) for r in RATS] + [(CAT_START[0], CAT_START[2]), (GIRL[0], GIRL[2]), (BYSTANDER[0], BYSTANDER[2])]
    for _, _, rx, rz in RATS:  # each rat's second resting point
        along_x = abs(rz) < 8
        spots.append((rx + (6 if rx < 0 else -6), rz) if along_x else (rx, rz + (6 if rz < 0 else -6)))
    if any(math.hypot(x - sx, z - sz) < room for sx, sz in spots):
        return False
    for route in ROUTES:
        for (ax, az), (bx, bz) in zip(route, route[1:] + route[:1]):
            t = max(0.0, min(1.0, ((x - ax) * (bx - ax) + (z - az) * (bz - az)) / max(1e-9, (bx - ax) ** 2 + (bz - az) ** 2)))
            if math.hypot(x - (ax + t * (bx - ax)), z - (az + t * (bz - az))) < room:
                return False
    return True


def backdrop():
    """The buildings beyond the four boundary walls, fronts to the city, one
    row along each wall from corner to corner."""
    objs = []
    for side, turn in (("N", 180), ("S", 0), ("E", -90), ("W", 90)):
        at, i = -64.0, 0 if side in "NS" else 5
        while at < 64:
            model = BACKDROP[i % len(BACKDROP)]
            width, depth = MODEL_SIZES[model]
            along, out = at + width / 2, 51 + depth / 2
            x, z = {"N": (along, out), "S": (-along, -out), "E": (out, -along), "W": (-out, along)}[side]
            piece = tile("Backdrop %s %d" % (side, i), model, x, 0, z, turn)
            piece["components"][0]["fields"]["receiveShadows"] = False  # nothing casts onto them
            objs.append(piece)
            at += width
            i += 1
    return objs


def city():
    """Two crossing streets with zebra crossings at the junction, pavements
    with lamps along both, four blocks of buildings with paved yards behind
    them, a park, parked cars, boundary walls with rows of buildings beyond
    and clouds over it all; the ground and the four walls are the solid
    floor and edge the cat plays in. Everything here stands still."""
    # The ground is only the floor the cat stands on: the tiles above it are
    # what is seen, so it is not drawn (one layer less to shade under the city).
    objs = [{"name": "Ground", "tag": "Ground", "position": [0, -0.5, 0], "scale": [100, 1, 100],
             "components": [{"type": "BoxShape"}]}]
    street = [tile("Junction", "road_junction", 0, 0.004, 0, 0)]
    for d in (-10, 10):
        street.append(tile("Crossing EW %g" % d, "road_crossing", d, 0.004, 0, 90))
        street.append(tile("Crossing NS %g" % d, "road_crossing", 0, 0.004, d, 0))
    for d in STREET_TILES:
        street.append(tile("Road EW %g" % d, "road_straight", d, 0.004, 0, 90))
        street.append(tile("Road NS %g" % d, "road_straight", 0, 0.004, d, 0))
    for sx in (-1, 1):
        for sz in (-1, 1):
            # A corner's kerbs face the two streets; unturned they face +z and +x.
            turn = {(-1, -1): 0, (1, -1): -90, (-1, 1): 90, (1, 1): 180}[(sx, sz)]
            street.append(tile("Pavement Corner %+d%+d" % (sx, sz), "pavement_corner", 6.5 * sx, -0.12, 6.5 * sz, turn))
            for d in PAVEMENT_TILES:
                # Along the east-west street, on its north (sz 1) or south side; the kerb faces the road.
                street.append(tile("Pavement EW %+d%+d %g" % (sx, sz, d), "pavement", sx * d, -0.12, 6.5 * sz,
                                   180 if sz > 0 else 0))
                street.append(tile("Pavement NS %+d%+d %g" % (sx, sz, d), "pavement", 6.5 * sx, -0.12, sz * d,
                                   -90 if sx > 0 else 90))
            for d in LAMPS:
                street.append(solid("Lamp EW %+d%+d %g" % (sx, sz, d), "street_lamp", sx * d, 7.4 * sz,
                                    180 if sz > 0 else 0))
                street.append(solid("Lamp NS %+d%+d %g" % (sx, sz, d), "street_lamp", 7.4 * sx, sz * (d + 5),
                                    -90 if sx > 0 else 90))
    objs.append({"name": "Streets", "comment": "Road tiles, crossings, pavements and lamps.", "children": street})
    yards = []
    for sx in (-1, 1):
        for sz in (-1, 1):
            for i in BLOCK_TILES:
                for j in BLOCK_TILES:
                    x, z = sx * i, sz * j
                    lawn = (sx, sz) == (-1, -1) or (x, z) in YARD_LAWNS
                    yards.append(tile("%s %+d%+d %d %d" % ("Lawn" if lawn else "Yard", sx, sz, i, j),
                                      "park_grass" if lawn else "yard_paving", x, 0.002 if lawn else 0.0, z, 0))
    objs.append({"name": "Yards", "comment": "The floor of the four blocks: paved yards, and lawns in the park.",
                 "children": yards})
    objs.append({"name": "Buildings", "children": [solid(n, m, x, z, t, "Buildings") for n, m, x, z, t in BUILDINGS]})
    objs.append({"name": "Parked Cars", "children": [solid(n, m, x, z, t) for n, m, x, z, t in PARKED]})
    for n, m, x, z, t in PARK_PIECES + YARD_PIECES:
        assert clear_of_walks(x, z, 2.0), "%s %s at (%g, %g) stands in a creature's way" % (n, m, x, z)
    park = [solid("%s %d" % (n, i), m, x, z, t) for i, (n, m, x, z, t) in enumerate(PARK_PIECES)]
    objs.append({"name": "Park", "comment": "The south-west block.", "children": park})
    objs.append({"name": "Yard Furniture", "comment": "Benches, bins, planters, fences, trees and signs.",
                 "children": [solid("%s %d" % (n, i), m, x, z, t) for i, (n, m, x, z, t) in enumerate(YARD_PIECES)]})
    objs += [wall("Wall N", 0, 50, 100, 1, 180), wall("Wall S", 0, -50, 100, 1, 0), wall("Wall E", 50, 0, 1, 100, -90),
             wall("Wall W", -50, 0, 1, 100, 90)]
    objs.append({"name": "Backdrop", "comment": "The city beyond the walls.", "children": backdrop()})
    objs.append({"name": "Clouds", "children": [
        {"name": "Cloud %d" % i, "position": [x, y, z], "rotation": [0, t, 0], "components": [
            {"type": "MeshView", "fields": {"neverMoves": True, "mesh": "model:cloud", "castShadows": False,
                                            "receiveShadows": False}}]} for i, (x, y, z, t) in enumerate(CLOUDS)]})
    return objs


def creatures(with_girl):
    points = []
    rats = []
    for name, colour, x, z in RATS:
        key = name.replace(" ", "")
        # Two resting points 6 units apart along the street the rat sits in.
        along_x = abs(z) < 8
        a = (x, z)
        b = (x + (6 if x < 0 else -6), z) if along_x else (x, z + (6 if z < 0 else -6))
        points += [{"name": key + "A", "position": [a[0], 0, a[1]]}, {"name": key + "B", "position": [b[0], 0, b[1]]}]
        rats.append({"template": "Rat" + colour, "name": name, "position": [x, 0.02, z],
                     "fields": {"RatAI": {"patrolPoints": ["Rat Points/" + key + "A", "Rat Points/" + key + "B"]}}})
    objs = [{"name": "Rat Points", "children": points, "comment": "Two resting points per rat."}] + rats
    points = [("Junction", 0, 0)]
    for dog, route in DOG_ROUTES.items():
        points += [("%s%d" % (dog, i + 1), x, z) for i, (x, z) in enumerate(route)]
    objs.append({"name": "Dog Routes", "comment": "The dogs' rounds along the streets, and the junction their chase is bound to.",
                 "children": [{"name": n, "position": [x, 0, z]} for n, x, z in points]})
    chase = {"zombieForDist": "Dog Routes/Junction", "zombieActivationDistance": DOG_CHASE_REACH,
             "localSpeed": DOG_CHASE_SPEED}
    for dog, at in (("A", DOG_A), ("B", DOG_B), ("C", DOG_C), ("D", DOG_D)):
        route = ["Dog Routes/%s%d" % (dog, i + 1) for i in range(len(DOG_ROUTES[dog]))]
        objs.append({"template": "Dog", "name": "Dog " + dog, "position": [at[0], 0, at[2]],
                     "fields": {"PatrolBehavior": {"waypoints": route[1:] + route[:1], "speed": DOG_PATROL_SPEED},
                                "MarineTroopHitDownToRun": chase,
                                # Half of them tan: a dark dog alone is lost on the dark road.
                                **({"Model": {"model": "dog_tan"}} if dog in "AC" else {})}})
    objs.append({"name": "People Routes", "children": [
        {"name": "%s%d" % (who, i + 1), "position": [x, 0, z]}
        for who, walk in PEOPLE_WALKS.items() for i, (x, z) in enumerate(walk)]})
    objs.append({"template": "Caller", "name": "Caller", "position": [CALLER[0], 0, CALLER[2]],
                 "fields": {"PatrolBehavior": {"waypoints": ["People Routes/C2", "People Routes/C1"]}}})
    objs.append({"template": "CallerMan2", "name": "Caller Man2", "position": [CALLER_MAN2[0], 0, CALLER_MAN2[2]],
                 "fields": {"PatrolBehavior": {"waypoints": ["People Routes/M2", "People Routes/M1"]}}})
    objs.append({"template": "Caller", "name": "Caller West", "position": [CALLER_WEST[0], 0, CALLER_WEST[2]],
                 "fields": {"PatrolBehavior": {"waypoints": ["People Routes/W2", "People Routes/W1"]}}})
    objs.append({"template": "Caller", "name": "Caller South", "position": [CALLER_SOUTH[0], 0, CALLER_SOUTH[2]],
                 "fields": {"PatrolBehavior": {"waypoints": ["People Routes/S2", "People Routes/S1"]}}})
    objs.append({"template": "Caller2", "name": "Bystander", "position": [BYSTANDER[0], 0, BYSTANDER[2]], "rotation": [0, 180, 0]})
    if with_girl:
        objs.append({"template": "Girl", "name": "Girl", "position": list(GIRL), "comment": "The survival mission's goal."})
    return objs


def from_test_level():
    """The cat, its camera, the sun and the touch controls of the test level.
    The camera's values (pitch and its limits, the distance and look height
    its sliders start at; docs/art.md says why) and the light are set there,
    so the cat looks and plays the same in every street.
    There they all hang under one UI root; here the camera's sliders sit on
    the pause screen and the touch controls on their own, so the paths
    that point at them are moved along."""
    level = json.load(open(os.path.join(CONTENT, "scenes", "test_level.json")))
    by_name = {o.get("name"): o for o in level["objects"]}

    def moved(obj):
        text = json.dumps(obj)
        text = re.sub(r'"UiRoot/(\w*Slider)', r'"PauseScreen/\1', text)
        text = text.replace('"UiRoot/', '"Controls/')
        return json.loads(text)

    cat = moved(by_name["Cat"])
    cat["position"] = list(CAT_START)
    camera = moved(by_name["Main Camera"])
    camera["components"].append({"type": "CameraShake"})  # after the follow camera, so it shakes what it placed
    # The light is the test level's: the sun low in the afternoon (long
    # shadows across the streets, the cat's own shadow where it will land),
    # the sky, fog and ambient light from the sky above and the ground below
    # (so shadows stay coloured), one look for the whole city.
    sun = by_name["Sun"]
    look = by_name["Environment"]
    controls = {c["name"]: moved(c) for c in by_name["UiRoot"]["children"]}
    # In the skin's look: the jump buttons round, their labels by the type scale.
    for name in ("JumpButton", "HighJumpButton"):
        for comp in controls[name]["components"]:
            if comp["type"] == "Image":
                comp["fields"]["rounding"] = 0.5
        for child in controls[name].get("children", []):
            for comp in child["components"]:
                if comp["type"] == "Text":
                    comp["fields"]["textRole"] = "Caption"
    return cat, camera, sun, look, controls


# Where the HUD draws its pieces in the mission scenes, as fractions of the
# screen (x, y, width, height from the top-left): the banner in its frame,
# the score and best labels in the left column, the paw over the zoom button
# in the right one. The screens' widgets scale with the screen from their
# corners, so these keep clear of them at 16:9 and at wider phones too.
HUD_PLACES = {
    "ownPause": False,
    "framePlace": [0.015, 0.285, 0.2, 0.08],
    "bannerPlace": [0.035, 0.293, 0.16, 0.064],
    "scorePanelPlace": [0.01, 0.37, 0.21, 0.13],
    "scorePlace": [0.02, 0.372, 0.19, 0.062],
    "bestPlace": [0.02, 0.436, 0.19, 0.062],
    "pawPlace": [0.875, 0.465, 0.055, 0.1],
    "zoomPlace": [0.86, 0.575, 0.09, 0.115],
}


def camera_slider(slider, y):
    """A camera slider of the test level, moved to the pause screen: a finger tall, its label on its left,
    at the height `y` (a fraction of the screen between the banner's strip and the bottom)."""
    slider = json.loads(json.dumps(slider))
    for comp in slider["components"]:
        if comp["type"] == "UiBox":
            comp["fields"].update({"anchorLow": [0.5, y], "anchorHigh": [0.5, y], "offset": [110, 0],
                                   "extraSize": [440, 76], "pivot": [0.5, 0.5]})
    for child in slider["children"]:
        box = next(c for c in child["components"] if c["type"] == "UiBox")["fields"]
        if child["name"] == "Handle":
            box["extraSize"] = [30, 0]
        elif child["name"] == "LabelPlate":
            box["extraSize"] = [232, 0]
        elif child["name"] == "Label":
            box["extraSize"] = [220, 0]
            next(c for c in child["components"] if c["type"] == "Text")["fields"]["fontSize"] = 28
    return slider

# The pop-up pictures of the achievements each mission hands out.
PICTURES = {
    "catch": {"bg1": "achievements/mission1", "bg2": "achievements/mission2", "bg3": "achievements/mission3"},
    "timed": {"bg1": "achievements/mission4", "bg2": "achievements/mission5", "bg3": "achievements/mission6"},
    "colour": {"bg1": "achievements/mission7", "bg2": "achievements/mission8", "bg3": "achievements/mission9"},
    "survival": {"bg1": "achievements/mission10"},
}


def scene(kind):
    """kind: "catch", "colour", "survival", "light", "hard"."""
    cat, camera, sun, look, controls = from_test_level()
    timed = kind in ("light", "hard")
    rule = kind in ("colour", "hard")
    gm = "GameManager"
    # Hidden with the in-play screen by the pause and every result screen: the
    # touch controls, the HUD and the radar.
    game_ui = ["Controls/Stick", "Controls/JumpButton", "Controls/HighJumpButton", "Controls/DragArea", "HUD", "Radar"]

    # ---- the cat's own mission components ----
    cat["components"] = [c for c in cat["components"] if c["type"] != "CatLocations"]
    cat["components"].append({"type": "CatLocations", "fields": {"catLocations": ["Cat Starts/Start"]}})
    if rule:
        cat["components"].append({"type": "Mission3GameOver", "fields": {
            "ratTagStatus": "PlayScreen/RatTagStatus", "gameOverCanvas": "ColourFailScreen" if kind == "colour" else "FailScreen",
            "gamePlayCanvas": "PlayScreen", "GameUI": game_ui, "missionFailFX": "FailFX", "controll": "Cat"}})
    if timed:
        cat["components"].append({"type": "MyTimer", "fields": {
            "progressText": "PlayScreen/TimeText", "gameOverCanvas": "FailScreen", "gamePlayCanvas": "PlayScreen",
            "GameUI": game_ui, "missionFailFX": "FailFX", "controll": "Cat", "mission2complete": "Cat"}})
        cat["components"].append({"type": "Mission2Complete", "fields": {
            "timer": "Cat", "gameCompleteCavas": "CompleteScreen", "gamePlayCanvas": "PlayScreen", "GameUI": game_ui,
            "missionCompleteFX": "CompleteFX", "controll": "Cat"}})
    if kind == "survival":
        cat["components"].append({"type": "Speaker", "fields": {"autoPlay": False}})
        cat["components"].append({"type": "Mission4GameOver", "fields": {
            "time": 300, "progressText": "PlayScreen/TimeText", "gameOverCanvas": "FailScreen", "gamePlayCanvas": "PlayScreen",
            "GameUI": game_ui, "controll": "Cat", "OverClip": "game_over.wav"}})

    # ---- the scene's managers ----
    managers = [
        {"type": "GameManagerMy", "fields": {"playerhealthSlider": "PlayScreen/HealthSlider",
                                             "sliderImage": "PlayScreen/HealthSlider/Fill"}},
        {"type": "Pausemanager", "fields": {"gamePauseCovas": "PauseScreen", "gamePlayCanvas": "PlayScreen",
                                            "GameUI": game_ui, "backKeyPauses": True}},
        # Bites flash the edges and shake the camera, catches bump the counter, low health pulses the bar.
        {"type": "PlayFeedback", "fields": {"counter": "PlayScreen/ProgressText",
                                            "healthFill": "PlayScreen/HealthSlider/Fill"}},
    ]
    if timed or kind == "survival":
        managers.append({"type": "PanelSwitch", "fields": {"panels": ["StartScreen"]}})
    if kind in ("catch", "colour"):
        managers.append({"type": "Speaker", "fields": {"autoPlay": False}})
        managers.append({"type": "GameOverManager1", "fields": {
            "OverClip": "game_over.wav", "gameOverCanvas": "GameOverScreen", "gamePlayCanvas": "PlayScreen",
            "controll": "Cat", "GameUI": game_ui}})
    if kind == "catch":
        managers.append({"type": "Mission1Manager", "fields": dict(progressText="PlayScreen/ProgressText", **PICTURES["catch"])})
        managers.append({"type": "Mission1Complete", "fields": {
            "gameCompleteCavas": "CompleteScreen", "gamePlayCanvas": "PlayScreen", "GameUI": game_ui}})
    if kind == "colour":
        managers.append({"type": "Mission3Manager", "fields": dict(progressText="PlayScreen/ProgressText", **PICTURES["colour"])})
        managers.append({"type": "Mission3Complete", "enabled": False, "fields": {
            "gameCompleteCavas": "CompleteScreen", "gamePlayCanvas": "PlayScreen", "GameUI": game_ui}})
        managers.append({"type": "Mission3Goal", "fields": {"complete": "GameManager:Mission3Complete", "rule": "Cat"}})
    if timed:
        managers.append({"type": "Mission2Manager", "fields": {
            "timer": "Cat", "progressText": "PlayScreen/ProgressText", "missionText": "PlayScreen/MissionText",
            **PICTURES["timed"]}})
    if kind == "survival":
        managers.append({"type": "Mission4Complete", "fields": {
            "timer": "Cat", "gameCompleteCavas": "CompleteScreen", "gamePlayCanvas": "PlayScreen", "GameUI": game_ui}})
        managers.append({"type": "Mission4Manager", "fields": dict(timer="Cat", **PICTURES["survival"])})

    # ---- screens ----
    play = [
        {"name": "HealthSlider", "components": [
            rect((0.5, 1), (0.5, 1), (0, -24), (420, 30), (0.5, 1)),
            {"type": "Image", "fields": {"color": [0.1, 0.1, 0.12, 0.7], "rounding": 0.5}},
            {"type": "Slider", "fields": {"minValue": 0, "maxValue": 1000, "value": 1000, "integersOnly": True,
                                          "interactable": False, "fill": "PlayScreen/HealthSlider/Fill"}}],
         "children": [{"name": "Fill", "components": [fill_rect(), {"type": "Image", "fields": {"color": [0.36, 0.82, 0.38, 1], "rounding": 0.5, "catchesPointer": False}}]}]},
        text("HealthLabel", "Health", 20, rect((0.5, 1), (0.5, 1), (-260, -24), (100, 30), (0.5, 1))),
        text("ProgressText", "", 40, rect((1, 1), (1, 1), (-30, -20), (260, 60), (1, 1)), align="TopRight"),
        text("RatsLabel", "Rats", 20, rect((1, 1), (1, 1), (-30, -80), (260, 30), (1, 1)), align="TopRight"),
        # The top left corner, a finger's size; the camera's sliders are on the pause screen.
        button("PauseButton", "", [bind(gm, "Pausemanager", "Pause")], rect((0, 1), (0, 1), (24, -14), (84, 84), (0, 1)),
               colour=(0.1, 0.1, 0.14, 0.7), picture="pause.png"),
    ]
    if timed or kind == "survival":
        play.append(text("TimeText", "", 40, rect((1, 1), (1, 1), (-30, -120), (260, 60), (1, 1)), align="TopRight"))
        play.append(text("TimeLabel", "Seconds", 20, rect((1, 1), (1, 1), (-30, -180), (260, 30), (1, 1)), align="TopRight"))
    if timed:
        play.append(text("MissionText", "", 36, rect((0.5, 1), (0.5, 1), (0, -64), (440, 50), (0.5, 1))))
    if rule:
        play.append(text("RatTagStatus", "", 40, rect((0.5, 1), (0.5, 1), (0, -116), (660, 50), (0.5, 1))))

    control_canvas = canvas("Controls", 1, [controls[n] for n in ("DragArea", "Stick", "JumpButton", "HighJumpButton")])

    objs = city() + creatures(kind == "survival")
    objs.append({"name": "Cat Starts", "children": [{"name": "Start", "position": list(CAT_START)}]})
    objs += [cat, camera, sun, look, {"name": gm, "components": managers}]
    objs += [canvas("PlayScreen", 0, play), control_canvas]

    # Start screen: the timed rows and the survival race start on a tap.
    if timed or kind == "survival":
        starter = "MyTimer" if timed else "Mission4GameOver"
        briefing = ("Catch the rats before the time runs out. Dogs roam the city: run to a person and they will "
                    "call the dog off." if timed else
                    "Reach the girl within 300 seconds. Dogs roam the city: run to a person and they will call the "
                    "dog off.")
        # In the middle of the screen, clear of the HUD's columns, the top
        # row, the radar and the touch controls that stay shown around it.
        brief = text("Briefing", briefing, 20, rect((0.27, 0.495), (0.73, 0.665)), extra={"wordWrap": True})
        if timed:
            brief["components"].append({"type": "StartText", "fields": {"mytimer": "Cat"}})
        objs.append(canvas("StartScreen", 4, [
            card("Panel", rect((0.25, 0.35), (0.75, 0.68))),
            brief,
            button("StartButton", "Start", [bind("Cat", starter, "IsStartFtn"), bind(gm, "PanelSwitch", "Hide")],
                   rect((0.5, 0.405), (0.5, 0.405), (0, 0), (240, 80)))]))

    # The pause can come up over the start screen: its title and buttons keep
    # above and below the briefing's panel.
    # The pause can come up over the start screen: its backdrop is opaque, so nothing of the screens behind
    # shows through. The camera's sliders ("Camera") keep driving the camera while the pause screen is hidden.
    camera_block = [text("CameraHeading", "Camera", 34, rect((0.5, 0.745), (0.5, 0.745), (0, 0), (400, 44)))]
    for slider, y in (("SpeedSlider", 0.62), ("DistanceSlider", 0.47), ("HeightSlider", 0.32)):
        camera_block.append(camera_slider(controls[slider], y))
    objs.append(result_screen("PauseScreen", 5, "Paused", "", [
        ("Resume", [bind(gm, "Pausemanager", "resume")]), ("Restart", [bind(gm, "Pausemanager", "Restart")]),
        ("Menu", [bind(gm, "Pausemanager", "Menu")])], (0.05, 0.06, 0.09, 1), title_band=(0.83, 0.97), buttons_at=0.12,
        extra=camera_block, with_card=False))

    over_buttons = lambda comp, obj, about="AboutMission": [
        ("Restart", [bind(obj, comp, "Restart")]), ("Menu", [bind(obj, comp, "Menu")]),
        ("Missions", [bind(obj, comp, about)])]
    if kind in ("catch", "colour"):
        objs.append(result_screen("GameOverScreen", 6, "Game Over", "The dogs got the better of you.",
                                  over_buttons("GameOverManager1", gm), (0.3, 0, 0, 0.75)))
    if kind == "colour":
        objs.append(result_screen("ColourFailScreen", 6, "Mission Failed", "You ate a rat of the forbidden colour.",
                                  over_buttons("Mission3GameOver", "Cat"), (0.3, 0, 0, 0.75)))
    if timed:
        objs.append(result_screen("FailScreen", 6, "Mission Failed", "Out of time or out of health.",
                                  over_buttons("MyTimer", "Cat"), (0.3, 0, 0, 0.75)))
    if kind == "survival":
        objs.append(result_screen("FailScreen", 6, "Mission Failed", "Out of time or out of health.",
                                  over_buttons("Mission4GameOver", "Cat"), (0.3, 0, 0, 0.75)))
    if rule or timed:
        objs.append(effect("FailFX", 7, "Mission Failed!", (1, 0.3, 0.2, 1)))
    if timed:
        objs.append(effect("CompleteFX", 7, "Level Complete!", (1, 0.9, 0.3, 1)))

    complete_comp = {"catch": "Mission1Complete", "colour": "Mission3Complete", "survival": "Mission4Complete",
                     "light": "Mission2Complete", "hard": "Mission2Complete"}[kind]
    complete_obj = "Cat" if timed else gm
    last = ("More Games", "More") if kind == "survival" else ("Next", "Next")
    subtitle = {"catch": "Twenty rats caught.", "colour": "Twenty rats, and never the forbidden colour.",
                "survival": "You reached the girl. The city is yours.", "light": "On to the next level.",
                "hard": "On to the next level."}[kind]
    objs.append(result_screen("CompleteScreen", 6, "Mission Complete", subtitle, [
        ("Restart", [bind(complete_obj, complete_comp, "Restart")]),
        ("Menu", [bind(complete_obj, complete_comp, "Menu")]),
        (last[0], [bind(complete_obj, complete_comp, last[1])])], (0, 0.2, 0, 0.75)))

    # The level HUD, the radar centred on the cat and the pop-up queue that
    # shows the missions' achievements. The pause is the mission screen's, so
    # the HUD has none; its pieces go in the two side columns the screens
    # leave free (left: under the camera's sliders, above the stick; right:
    # under the counters, above the jump buttons), the radar at the bottom.
    objs += [{"template": "HUD", "name": "HUD", "fields": {"GamePlay": HUD_PLACES}},
             {"template": "Radar", "name": "Radar", "fields": {"NewradarSystem": {"radarSize": 0.12, "radarZoom": 2.5}}},
             {"template": "WindowsManager"}]

    comments = {
        "catch": "The first mission: catch 20 rats. No time limit; the game-over screen ends it when the dogs have bitten the cat's health away. Its next button loads Mission2.",
        "colour": "The forbidden-colour mission (the third mission, played as scene Mission2): catch 20 rats, never one of the colour forbidden at the moment. Its next button loads Mission4.",
        "survival": "The survival mission: reach the girl at the south end of the street within 300 s.",
        "light": "The first row of timed levels: level m asks for m + 1 rats within its limit.",
        "hard": "The second row of timed levels, with the forbidden-colour rule.",
    }
    return {"comment": comments[kind] + " Written by tools/missions/make_scenes.py.", "objects": objs}


# ---------------------------------------------------------------------------
# Game-over sound: a falling three-note phrase, 16-bit mono.

def write_game_over_sound(path):
    rate = 22050
    frames = bytearray()
    for freq, length in ((523.25, 0.18), (392.0, 0.18), (261.63, 0.42)):
        n = int(rate * length)
        for i in range(n):
            envelope = min(1.0, i / 200.0) * (1.0 - i / n) ** 1.5
            v = 0.5 * envelope * (math.sin(2 * math.pi * freq * i / rate) + 0.3 * math.sin(4 * math.pi * freq * i / rate))
            frames += struct.pack("<h", int(max(-1, min(1, v)) * 32000))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


# ---------------------------------------------------------------------------
# Scripted runs

def rats_of(colour):
    return [r for r in RATS if r[1] == colour]


def move(frame, x, z, y=0.05):
    return "%d move Cat %g %g %g" % (frame, x, y, z)


def catch_lines(start, rats, every=3):
    """Moves the cat onto each rat in turn, `every` frames apart."""
    lines = []
    for i, (name, _, x, z) in enumerate(rats):
        lines += ["# " + name, move(start + i * every, x, z)]
    return lines


def bitten_lines(start):
    """Parks the cat in the dogs' corner; they find it and bite its health away."""
    return ["# into the dogs' corner", "%d move Cat %g 0.05 %g" % (start, DOG_A[0] - 1.0, DOG_A[2])]


def scripts():
    out = {}
    by_colour = {c: rats_of(c) for c in COLOURS}
    # First mission: 20 rats, in an order that passes 2, 10 and 15 one by one.
    twenty = [r for r in RATS][:20]
    out["Mission1_win"] = (["# Catch 20 rats, then take the next mission."] + catch_lines(10, twenty) +
                           ["100 press CompleteScreen/NextButton"], 110)
    out["Mission1_lose"] = (["# Catch three rats, then wait among the dogs until the health is gone."] +
                            catch_lines(10, twenty[:3]) + bitten_lines(30) + ["1500 press GameOverScreen/RestartButton"], 1510)
    # Forbidden colour: 20 rats in the first second, before any colour is
    # forbidden; the order passes 2 black, 3 white and 4 grey one by one.
    colour_order = (by_colour["Black"][:2] + by_colour["White"][:3] + by_colour["Gray"][:4] +
                    by_colour["Brown"][:7] + by_colour["Black"][2:4] + by_colour["White"][3:5])
    assert len(colour_order) == 20
    out["Mission2_win"] = (["# Catch 20 rats inside the first second, before a colour is forbidden."] +
                           ["%s" % l for l in catch_lines(2, colour_order, every=2)] +
                           ["120 press CompleteScreen/NextButton"], 130)
    # One rat of each colour after the first pick: one of them is forbidden.
    four = [by_colour[c][0] for c in COLOURS]
    out["Mission2_lose"] = (["# After the first pick, one rat of every colour: one of them is forbidden."] +
                            catch_lines(90, four, every=10) + ["400 press ColourFailScreen/RestartButton"], 410)
    out["Mission4_win"] = (["# Start the clock and run to the girl within 100 s."] +
                           ["5 press StartScreen/StartButton", "# the girl", "60 move Cat %g 0.05 %g" % (GIRL[0], GIRL[2] + 0.8),
                            "120 press CompleteScreen/MenuButton"], 130)
    out["Mission4_lose"] = (["# Start the clock, then wait among the dogs until the health is gone."] +
                            ["5 press StartScreen/StartButton"] + bitten_lines(30) +
                            ["1500 press FailScreen/MissionsButton"], 1510)
    for row in ("ChallengeLight", "ChallengeHard"):
        out[row + "_win"] = (["# Level 1: one rat within 48 s; then on to the next level."] +
                             ["5 press StartScreen/StartButton"] + catch_lines(20, by_colour["Brown"][:1]) +
                             ["250 press CompleteScreen/NextButton"], 260)
    out["ChallengeLight_lose"] = (["# Start the clock and catch nothing: 48 s later the level is lost."] +
                                  ["5 press StartScreen/StartButton", "3200 press FailScreen/RestartButton"], 3210)
    out["ChallengeHard_lose"] = (["# Start the clock, then wait among the dogs until the health is gone."] +
                                 ["5 press StartScreen/StartButton"] + bitten_lines(30) +
                                 ["1500 press FailScreen/MenuButton"], 1510)
    return out


def main():
    names = {"catch": "Mission1", "colour": "Mission2", "survival": "Mission4", "light": "ChallengeLight",
             "hard": "ChallengeHard"}
    for kind, name in names.items():
        with open(os.path.join(CONTENT, "scenes", name + ".json"), "w") as f:
            json.dump(scene(kind), f, indent=1)
            f.write("\n")
    write_game_over_sound(os.path.join(CONTENT, "sounds", "game_over.wav"))
    os.makedirs(SCRIPTS, exist_ok=True)
    frames = {}
    for name, (lines, n) in scripts().items():
        with open(os.path.join(SCRIPTS, name + ".txt"), "w") as f:
            f.write("\n".join(lines) + "\n")
        frames[name] = n
    with open(os.path.join(SCRIPTS, "frames.json"), "w") as f:
        json.dump(frames, f, indent=1, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
