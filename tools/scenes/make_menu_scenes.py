#!/usr/bin/python3
"""Writes the menu scenes of content/scenes/ and the templates they place.

The menu screens are rows of buttons, panels and labels laid out on a grid;
writing them out by hand is long and easy to get wrong (thirty level buttons
with their lock overlays, bindings by path), so they are made here and the
output is committed. Edit this script and run it again rather than editing
the scene files:

    /usr/bin/python3 tools/scenes/make_menu_scenes.py

UI roots use a 1280 x 720 design size; positions are UI units
from the centre of the parent box (y up), or from the screen edge a widget
belongs to (see `top` and friends).
"""
import json
from pathlib import Path
import sys
import os

# --check: compare the committed output with what this makes (tools/generated_check.py).
if "--check" in sys.argv[1:]:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    import generated_check  # noqa: E402

    sys.exit(generated_check.run(__file__))

ROOT = Path(__file__).resolve().parent.parent.parent
SCENES = ROOT / "content" / "scenes"
TEMPLATES = ROOT / "content" / "templates"

# ---------------------------------------------------------------------------
# Colours

# The skin: one palette for every menu screen. Buttons are rounded, with a
# darker edge under them that stays when the face darkens on a press; cards
# (panels) are rounded and opaque enough to read on anything behind them.
INK = [0.16, 0.12, 0.1, 1]
PAPER = [0.98, 0.96, 0.92, 1]
BUTTON = [1.0, 0.62, 0.16, 1]
BUTTON_EDGE = [0.78, 0.4, 0.06, 1]
BUTTON_DARK = [0.2, 0.42, 0.72, 1]
BUTTON_DARK_EDGE = [0.1, 0.24, 0.46, 1]
PANEL = [0.13, 0.16, 0.27, 0.95]
SHADOW = [0.05, 0.04, 0.1, 0.35]
LOCK = [0.1, 0.08, 0.14, 0.45]
SWITCH_ON = [0.3, 0.72, 0.36, 1]
SWITCH_OFF = [0.62, 0.6, 0.64, 1]
SKY = [0.55, 0.75, 0.92, 1]
# Behind every dialog: opaque, so nothing of the screen under it shows through.
DIALOG_BACKDROP = [0.07, 0.08, 0.11, 1]
BUTTON_ROUNDING = 0.28
CARD_ROUNDING = 0.06
EDGE_DEPTH = 6  # units of a button's edge under its face
PRESSED = [0.82, 0.82, 0.82, 1]
HOVER = [0.95, 0.95, 0.95, 1]
DISABLED = [0.7, 0.7, 0.72, 0.6]

# The type scale (the engine's, in millimetres): text is given a role rather than a size. The splash's
# title is a logo and keeps its own size.
def role_for(size):
    return "Title" if size >= 48 else "Heading" if size >= 34 else "Body" if size >= 26 else "Caption"

EDGES = {tuple(BUTTON): BUTTON_EDGE, tuple(BUTTON_DARK): BUTTON_DARK_EDGE}

# The cats, in carousel order: body colour and the darker colour of ears, legs and tail.
CATS = [
    ("Ginger", [0.95, 0.6, 0.25, 1], [0.55, 0.3, 0.12, 1]),
    ("Smoke", [0.55, 0.57, 0.62, 1], [0.3, 0.31, 0.35, 1]),
    ("Snow", [0.95, 0.95, 0.93, 1], [0.75, 0.7, 0.68, 1]),
    ("Midnight", [0.16, 0.15, 0.18, 1], [0.07, 0.07, 0.08, 1]),
]
# The cat model of each carousel cat, in the same order; the levels'
# CatSelectCheck lists the same models in the same order.
CAT_MODELS = ["cat_ginger", "cat_tabby", "cat_siamese", "cat_black"]
CAT_MODEL_SCALE = 1.4  # the model cats stand as tall as the box cats beside them

LEVELS_PER_ROW = 15

# Every button is at least this many units tall: 7 mm, a fingertip, on the smallest screen the game aims at (a
# 1280 x 720 phone of 267 dots per inch shows one unit as one pixel, and 7 mm there is 74 pixels).
FINGER = 76


# ---------------------------------------------------------------------------
# Screen edges. A canvas scales its 1280 x 720 units to the screen matching width and height half and half, so
# a phone wider than 16:9 shows fewer units from top to bottom (644 at 2400 x 1080 and 1600 x 720) and more from
# side to side (1431). A widget of the top or bottom row is therefore placed from that edge, and one in a
# corner from its corner: on a 16:9 screen it sits where the centre's numbers put it, on a wider one it keeps
# its distance from its own edge instead of passing it. Each returns the `pos` and `anchor` of a widget.

HALF_W, HALF_H = 640, 360


def top(x, y):
    return {"pos": (x, y - HALF_H), "anchor": (0.5, 1)}


def bottom(x, y):
    return {"pos": (x, y + HALF_H), "anchor": (0.5, 0)}


def top_left(x, y):
    return {"pos": (x + HALF_W, y - HALF_H), "anchor": (0, 1)}


def top_right(x, y):
    return {"pos": (x - HALF_W, y - HALF_H), "anchor": (1, 1)}


def bottom_right(x, y):
    return {"pos": (x - HALF_W, y + HALF_H), "anchor": (1, 0)}


# ---------------------------------------------------------------------------
# Widgets

def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=(0.5, 0.5), stretch=False):
    if stretch:
        return {"type": "UiBox", "fields": {"anchorLow": [0, 0], "anchorHigh": [1, 1],
                                                    "offset": [0, 0], "extraSize": [0, 0],
                                                    "pivot": [0.5, 0.5]}}
    return {"type": "UiBox", "fields": {"anchorLow": list(anchor), "anchorHigh": list(anchor),
                                                "offset": list(pos), "extraSize": list(size),
                                                "pivot": list(pivot)}}


def text_comp(text, size=24, align="MidCenter", color=INK, role=None):
    fields = {"text": text, "fontSize": size, "alignment": align, "color": color}
    if role != "None":
        fields["textRole"] = role or role_for(size)
    return {"type": "Text", "fields": fields}


def image(color, rounding=0.0, shadow=None, depth=0, texture=None):
    fields = {"color": color}
    if texture:
        fields["texture"] = texture
    if rounding:
        fields["rounding"] = rounding
    if shadow:
        fields["shadowColor"] = shadow
        fields["shadowDepth"] = depth
    return {"type": "Image", "fields": fields}


def icon(name, picture, pos=(0, 0), size=(64, 64), color=PAPER, anchor=(0.5, 0.5)):
    """One of the generated icons (content/textures/ui/), tinted."""
    o = {"name": name, "components": [rect(pos, size, anchor), image(color, texture="ui/" + picture)]}
    o["components"][1]["fields"]["catchesPointer"] = False
    return o


def label(name, text, pos=(0, 0), size=(400, 40), font=24, align="MidCenter", color=INK, anchor=(0.5, 0.5)):
    return {"name": name, "components": [rect(pos, size, anchor), text_comp(text, font, align, color)]}


def panel(name, pos, size, color=PANEL, children=(), active=True, anchor=(0.5, 0.5)):
    """A card: rounded, with a soft shadow under it."""
    o = {"name": name, "components": [rect(pos, size, anchor), image(color, CARD_ROUNDING, SHADOW, 8)],
         "children": list(children)}
    if not active:
        o["active"] = False
    return o


def bind(obj, component, operation, arg=None):
    b = {"object": obj, "component": component, "operation": operation}
    if arg is not None:
        b["arg"] = arg
    return b


def button(name, text, pos, size, clicks, color=BUTTON, font=26, active=True, children=(), text_color=INK,
           anchor=(0.5, 0.5), picture=None):
    """A rounded button with its edge under it; `picture` puts an icon in place of the text."""
    edge = EDGES.get(tuple(color), [c * 0.7 for c in color[:3]] + [color[3]])
    label = {"name": "Label", "components": [rect(stretch=True), text_comp(text, font, "MidCenter", text_color)]}
    glyph = [icon("Icon", picture, size=(min(size) * 0.6,) * 2, color=text_color)] if picture else []
    o = {"name": name,
         "components": [rect(pos, size, anchor), image(color, BUTTON_ROUNDING, edge, EDGE_DEPTH),
                        {"type": "Button", "fields": {"onPress": clicks, "hoverColor": HOVER,
                                                      "pressedColor": PRESSED, "disabledColor": DISABLED}}],
         "children": glyph + [label] + list(children)}
    if not active:
        o["active"] = False
    return o


def canvas(children, order=0, dialog=False):
    """A screen of widgets; a dialog's presses are its own (no tap behind it counts)."""
    fields = {"drawOrder": order, "designSize": [1280, 720], "matchHeight": 0.5}
    if dialog:
        fields["dialog"] = True
    return {"name": "UiRoot", "components": [{"type": "UiRoot", "fields": fields}], "children": children}


def screen_edges():
    """A box over the whole screen, under the banner's strip too (a backdrop)."""
    r = rect(stretch=True)
    r["fields"]["screenEdges"] = True
    return r


def backdrop(color=None):
    """The menus' backdrop picture, or a plain colour (a dialog's veil), over the whole screen."""
    if color is None:
        return {"name": "Backdrop", "components": [screen_edges(), image(PAPER, texture="ui/backdrop.png")]}
    return {"name": "Backdrop", "components": [screen_edges(), image(color)]}


# ---------------------------------------------------------------------------
# Scene objects

def camera(position, rotation, extra=(), clear=SKY, name="Main Camera"):
    return {"name": name, "tag": "MainCamera", "position": list(position), "rotation": list(rotation),
            "components": [{"type": "Camera", "fields": {"fieldOfView": 50, "nearPlane": 0.1,
                                                         "farPlane": 200, "backdrop": "SolidColor",
                                                         "clearColor": clear}},
                           {"type": "Listener"}] + list(extra)}


def sun():
    return {"name": "Sun", "rotation": [34, -35, 0],
            "components": [{"type": "Light", "fields": {"type": "Directional", "color": [1, 0.96, 0.88],
                                                        "intensity": 1, "shadows": "Soft"}}]}


def look():
    """The city's light: the sky, fog and ambient light of the test level
    (content/scenes/test_level.json), so the cat looks the same in the menus
    as in the streets."""
    level = json.loads((ROOT / "content" / "scenes" / "test_level.json").read_text())
    return next(o for o in level["objects"] if o.get("name") == "Environment")


def box(name, position, scale, color, mesh="Box", rotation=(0, 0, 0), extra=()):
    return {"name": name, "position": list(position), "rotation": list(rotation), "scale": scale,
            "components": [{"type": "MeshView", "fields": {"mesh": mesh, "material": {"color": color}}}]
            + list(extra)}


def music():
    """The music object: kept across loads by its first instance; a later
    one hands its tune to the kept one and stays quiet."""
    return {"template": "SoundManager"}


def model_cat(name, index, position, rotation=(0, 0, 0), active=True, extra=()):
    """A cat on show in the carousel's model look, sitting up (its A_idle), or walking (its A_walk) when it
    carries a CatSelectionMovement in `extra`. Every cat on show places the first cat's model, dressed in its
    own look (CatLook), so all of them animate with one set of clips."""
    walking = any(c["type"].startswith("CatSelectionMovement") for c in extra)
    clips = {"clips": ["A_walk", "A_idle"], "clip": "A_walk"} if walking else {"clips": ["A_idle", "cat_idle"],
                                                                              "clip": "A_idle"}
    o = {"name": name, "position": list(position), "rotation": list(rotation), "scale": [CAT_MODEL_SCALE] * 3,
         "components": [{"type": "Model", "fields": {"model": CAT_MODELS[0]}},
                        {"type": "CatLook", "fields": {"look": CAT_MODELS[index]}},
                        {"type": "ClipPlayer", "fields": {**clips, "autoPlay": True}}] + list(extra)}
    if not active:
        o["active"] = False
    return o


# ---------------------------------------------------------------------------
# Templates

def sound_manager_template():
    return {"comment": "The music object. Menu scenes each place one: the first one of a run is kept across scene "
                       "loads and plays on; a later one hands its tune to the kept one and stays quiet.",
            "components": [
                {"type": "Speaker", "fields": {"loop": True, "autoPlay": False, "volume": 1,
                                                   "placed": 0}},
                {"type": "CallingFunction", "fields": {"clip1": "menu_music.ogg", "clip2": "level_music.ogg",
                                                       "TimeForFadeInOut": 0.5}},
                {"type": "DonotDestroySound", "fields": {"isThisSplashScreenScene": False}}]}


# ---------------------------------------------------------------------------
# Scenes

def splash():
    g = "InternetGate"
    mem = "MemoryCheck"
    offline = canvas([
        backdrop(DIALOG_BACKDROP),
        label("Heading", "No Internet Connection", (0, 120), (900, 80), 52, color=PAPER),
        label("Text", "Cat City needs the internet. Switch on mobile data or Wi-Fi, then come back to the game.",
              (0, 20), (860, 90), 28, color=PAPER),
        button("Retry", "Try again", (0, -120), (280, FINGER), [bind(g, "OpenInternetCanvas", "RetryConnection")]),
    ], order=100, dialog=True)
    offline["name"] = "InternetCheckCanvas"
    offline["active"] = False
    dialog = canvas([
        backdrop(DIALOG_BACKDROP),
        panel("Panel", (0, 0), (760, 420), PANEL, [
            label("Heading", "Low on memory", (0, 150), (700, 60), 40, color=PAPER),
            label("Text", "Your phone is running out of memory. Close other apps or free some storage, "
                          "or quit the game now.", (0, 60), (680, 100), 26, color=PAPER),
            button("Quit", "Quit game", (-180, -50), (300, FINGER),
                   [bind(mem, "CheckMemoryDevice", "QuiteApplicationNow")]),
            button("Storage", "Storage", (180, -50), (300, FINGER),
                   [bind(mem, "CheckMemoryDevice", "OpenStorageSettings")]),
            button("Cancel", "Not now", (-180, -140), (300, FINGER), [bind(mem, "CheckMemoryDevice", "CancelDialogue")]),
            button("NeverAsk", "Don't ask again", (180, -140), (300, FINGER),
                   [bind(mem, "CheckMemoryDevice", "NeverAskAgain")]),
        ])], order=90, dialog=True)
    dialog["name"] = "LowMemoryDialogue"
    dialog["active"] = False
    return {"comment": "Build index 0, the splash: the ad kit, the connectivity gate with its no-connection canvas "
                       "(kept across loads with the gate), the splash driver, the low-memory dialog (kept with "
                       "its component), the fade every later scene comes in with (kept) and the title with the version label. With a connection the main menu "
                       "follows after 3 s. (Generated by tools/scenes/make_menu_scenes.py.)",
            "objects": [
                camera((0, 1, -5), (0, 0, 0), clear=[0.98, 0.72, 0.3, 1]),
                {"template": "AdCallScriptPrefab"},
                {"name": g, "components": [{"type": "OpenInternetCanvas", "fields": {
                    "InternetCheckCanvas": g + "/InternetCheckCanvas", "AddCallPrefab": "AdCallScriptPrefab"}}],
                 "children": [offline]},
                {"name": "SplashScreen", "components": [{"type": "SplashScreenScene"}]},
                # Kept for the run: every scene that comes in lifts from dark.
                {"name": "SceneFade", "components": [{"type": "SceneFade", "fields": {"seconds": 0.35}}]},
                {"name": mem, "components": [{"type": "CheckMemoryDevice", "fields": {
                    "LowMemoryDialogue": mem + "/LowMemoryDialogue"}}], "children": [dialog]},
                canvas([
                    backdrop([0.98, 0.72, 0.3, 1]),
                    {"name": "Title", "components": [rect((0, 90), (900, 140)),
                                                     text_comp("Cat City", 96, role="None")]},
                    label("Tagline", "A cat, a city and a lot of rats", (0, -10), (900, 50), 30),
                    {"name": "VersionText", "components": [
                        rect((-20, 20), (300, 40), (1, 0), (1, 0)),
                        text_comp("", 22, "MidRight", [0.25, 0.2, 0.15, 1]),
                        {"type": "VersionShowScript"}]},
                ])]}


def promotion_tile():
    """The cross-promotion tile of the main menu, from content/promotion.json
    (docs/shell.md): its pictures and, at the same index, their links."""
    settings = json.loads((ROOT / "content" / "promotion.json").read_text())
    tiles = settings["tiles"]
    for i, t in enumerate(tiles):
        if not (ROOT / "content" / "textures" / t["picture"]).is_file():
            raise SystemExit(f"content/promotion.json: tile {i}: no picture content/textures/{t['picture']}")
        if not t.get("link", "").startswith("https://"):
            raise SystemExit(f"content/promotion.json: tile {i}: the link must start with https://")
    return {"name": "CrossPromotion",
            "components": [rect((-130, 120), (200, 200), (1, 0)), {"type": "Image"},
                           {"type": "Button", "fields": {"onPress": [
                               bind("UiRoot/MenuPanel/CrossPromotion", "NativeAddCross", "OpenURL")]}},
                           {"type": "NativeAddCross", "fields": {
                               "ImageObj": "UiRoot/MenuPanel/CrossPromotion:Image",
                               "AllSprites": [t["picture"] for t in tiles],
                               "AllURL": [t["link"] for t in tiles]}}]}


def kit(name, model, position, turn=0, extra=(), shadows=True):
    """A piece of the city kit (content/models/, tools/models/make_city.py), as the missions place them."""
    fields = {"mesh": "model:" + model}
    if not shadows:
        fields["castShadows"] = False
    return {"name": name, "position": list(position), "rotation": [0, turn, 0],
            "components": [{"type": "MeshView", "fields": fields}] + list(extra)}


def street_corner():
    """The main menu's backdrop: a street corner of the city kit seen from the road. The cats walk along the
    pavement in front of a row of shops and houses, with lamps, a bench, a bin and a parked car; the plant by
    the shop door turns on its stand (the menu's turning prop)."""
    pieces = [box("Ground", (0, -0.05, 0), [60, 0.1, 40], [0.33, 0.33, 0.36, 1])]
    for x in (-20, -10, 0, 10, 20):
        pieces.append(kit(f"Road {x}", "road_straight", (x, 0.004, -7), 90, shadows=False))
        pieces.append(kit(f"Pavement {x}", "pavement", (x, -0.12, -0.5), 180, shadows=False))
    pieces += [
        kit("Shop", "building_shop", (0, 0, 4), 180),
        kit("Bakery", "building_low", (-8.5, 0, 5), 180),
        kit("Flats", "building_mid", (9.5, 0, 5), 180),
        kit("Narrow House", "building_narrow", (-15.5, 0, 3.5), 180),
        kit("Tower", "building_tall", (19.5, 0, 6), 180),
        kit("Lamp West", "street_lamp", (-3.6, 0, 0.6), 180),
        kit("Lamp East", "street_lamp", (5.6, 0, 0.6), 180),
        kit("Bench", "park_bench", (-1.8, 0, 0.75), 180),
        kit("Bin", "street_bin", (3.4, 0, 0.7)),
        kit("Parked Car", "car_red", (-6.5, 0, -3.4), 90),
        kit("Hedge", "hedge", (-11, 0, 0.6)),
        kit("Plant Stand", "Plant_1", (2.2, 0, 0.9), 0, [{"type": "Rotate"}]),
        {"name": "WalkTo1", "position": [-4.5, 0, -1.4]},
        {"name": "WalkTo2", "position": [5, 0, -1.8]},
    ]
    return pieces


def main_menu():
    m = "Menu Manager"
    level_tune = bind("Menu Manager", "SoundManagerSwichAudio", "fadeToAudio", "level_music.ogg")
    buttons = [
        ("Play", "Play", [bind(m, "Menu", "SelectionBtn")]),
        ("QuickPlay", "Quick play", [level_tune, bind(m, "Menu", "QuickPlay")]),
        ("Missions", "Missions", [bind(m, "Menu", "AboutMission")]),
        ("Achievements", "Achievements", [bind(m, "Menu", "AboutAchivments")]),
        ("Settings", "Settings", [bind(m, "Menu", "Setting")]),
        ("Exit", "Exit", [bind(m, "Menu", "Exit")]),
    ]
    menu_children = [label("Title", "Cat City", size=(600, 90), font=64, color=PAPER, **top(0, 300))]
    # Two columns of three on the left, clear of the title above and of the zoom slider at the bottom left
    # on every phone (the screen keeps clear of the banner's strip, which leaves 568 units on a 20:9 phone).
    for i, (name, text, clicks) in enumerate(buttons):
        column, row = i % 2, i // 2
        menu_children.append(button(name, text, size=(280, FINGER), clicks=clicks,
                                    **top(-470 + column * 300, 200 - row * 88)))
    menu_children.append(promotion_tile())
    menu_children.append(button("Privacy", "Privacy", size=(170, FINGER), clicks=[bind(m, "Menu", "privacyOpenBtn")],
                                color=BUTTON_DARK, font=22, text_color=PAPER, **top_right(545, 310)))
    consent = ("We show advertisements to keep Cat City free. Our advertising partners may use an "
               "identifier of this device to choose and count the advertisements you see. Your progress "
               "stays on this phone. Tap \"I agree\" to play.")
    # A dialog covers what is behind it: the consent card on an opaque backdrop.
    privacy = {"name": "PrivacyPanel", "components": [screen_edges(),
                                                     {"type": "Image", "fields": {"color": DIALOG_BACKDROP}}],
               "children": [panel("Card", (0, 0), (760, 440), PANEL, [
                   label("Heading", "Your privacy", (0, 160), (700, 60), 40, color=PAPER),
                   label("Text", consent, (0, 30), (680, 180), 24, "TopLeft", PAPER),
                   button("Agree", "I agree", (0, -150), (260, FINGER), [bind(m, "Menu", "privacyDoneBtn")]),
               ])]}
    menu_panel = {"name": "MenuPanel", "components": [rect(stretch=True)], "children": menu_children}
    return {"comment": "Build index 1, the main menu: the consent panel (shown until consent is stored) and the menu "
                       "panel; the showcase with the zoom camera, a turning fountain, a cat on show and two walkers, "
                       "the zoom slider and the about button. The pointer achievements (\"Sample\") and the link "
                       "window (\"Window\") are placed by their own templates, with the pop-up queue "
                       "(\"WindowsManager\") that announces the achievements. "
                       "(Generated by tools/scenes/make_menu_scenes.py.)",
            "objects": [
                camera((0, 2.5, -6.5), (14, 0, 0), [
                    {"type": "MouseOrbitMenu", "fields": {"target": "Showcase/Point", "distance": 6.5}}]),
                sun(), look(),
                music(),
                {"name": m, "components": [
                    {"type": "Menu", "fields": {"privacyCanvas": "UiRoot/PrivacyPanel",
                                                "menuCanvas": "UiRoot/MenuPanel"}},
                    {"type": "SoundManagerSwichAudio"},
                    {"type": "Zoom", "fields": {"guiSkin": "Menu"}},
                    {"type": "GuiScripts", "fields": {"guiSkin": "Menu"}}]},
                {"name": "Showcase", "children": [{"name": "Point", "position": [0.8, 0.6, 0]}] + street_corner()},
                model_cat("Show Cat", 0, (0.8, 0, 0), (0, 210, 0)),
                model_cat("Walker 1", 1, (2.5, 0, -1.4), (0, 270, 0), extra=[
                    {"type": "CatSelectionMovement", "fields": {"target": "Showcase/WalkTo1", "speed": 0.25}}]),
                model_cat("Walker 2", 2, (-3.5, 0, -1.8), (0, 90, 0), extra=[
                    {"type": "CatSelectionMovement2", "fields": {"target": "Showcase/WalkTo2", "speed": 0.2}}]),
                canvas([menu_panel, privacy]),
                {"template": "WindowsManager"},
                {"template": "Sample"},
                {"template": "Window"},
            ]}


def selection_mission():
    s = "Selection"
    children = [backdrop(), label("Title", "Choose a level", size=(800, 70), font=48, **top(0, 310)),
                button("Menu", "Menu", size=(160, FINGER), clicks=[bind(s, "SelectionMission", "menu")],
                       color=BUTTON_DARK, font=24, text_color=PAPER, **top_left(-540, 310))]
    locks, locks2 = [], []
    for row, (title, op, mode_name, x0, store) in enumerate(
            (("ChallengeLight", "MissionChallenge", "Light", -320, locks),
             ("ChallengeHard", "MissionChallenge2", "Hard", 320, locks2))):
        block = []
        block.append(label("Heading", mode_name + ": catch the rats in time", (0, 190), (560, 44), 28))
        for i in range(LEVELS_PER_ROW):
            col, line = i % 5, i // 5
            name = f"Level {i + 1}"
            # Locked: a light veil and a lock badge on the corner; the number stays large and readable.
            lock = {"name": "Lock", "components": [rect(stretch=True), image(LOCK, BUTTON_ROUNDING)],
                    "children": [{"name": "Badge", "components": [rect((-4, -4), (40, 40), (1, 1), (0.5, 0.5)),
                                                                  image(INK, 0.5)],
                                  "children": [icon("Icon", "lock.png", size=(26, 26), color=PAPER)]}]}
            block.append(button(name, str(i + 1), (-220 + col * 110, 110 - line * 110), (96, 96),
                                [bind(s, "SelectionMission", op, i)], BUTTON if row == 0 else BUTTON_DARK, 48,
                                children=[lock], text_color=INK if row == 0 else PAPER))
            store.append(f"UiRoot/{mode_name}/{name}/Lock")
        children.append({"name": mode_name, "components": [rect((x0, -40), (600, 460))], "children": block})
    return {"comment": "Build index 2 (and \"SelectionMission\"): the two rows of 15 timed levels under their lock "
                       "overlays; an unlocked level leads on to the cat selection. "
                       "(Generated by tools/scenes/make_menu_scenes.py.)",
            "objects": [camera((0, 1, -5), (0, 0, 0)), music(),
                        {"name": s, "components": [{"type": "SelectionMission",
                                                    "fields": {"locks": locks, "locks2": locks2}}]},
                        canvas(children)]}


def selection_cat():
    c = "Cat Select"
    check = bind(c, "RewardedCatsPrefs", "CheckUnlockcats")
    cats = [f"Cats/{name}" for name, _, _ in CATS]
    ui = [
        label("Title", "Choose your cat", size=(800, 70), font=48, **top(0, 310)),
        button("Menu", "Menu", size=(160, FINGER), clicks=[bind(c, "SelectCat", "menu")], color=BUTTON_DARK,
               font=24, text_color=PAPER, **top_left(-540, 310)),
        button("Back", "", (-420, 0), (110, 110), [bind(c, "SelectCat", "Back"), check], font=56, active=False,
               picture="arrow_left.png"),
        button("Next", "", (420, 0), (110, 110), [bind(c, "SelectCat", "next"), check], font=56,
               picture="arrow_right.png"),
        button("Play", "Play", size=(280, 80), **bottom(0, -265), clicks=[
            bind(c, "SelectCat", "PlayBtn"),
            bind(c, "SoundManagerSwichAudio", "fadeToAudio", "level_music.ogg"),
            bind(c, "RowSceneLoader", "LoadChosenRow")]),
        # A locked cat: the rewarded chain of the reward object shows an ad; its reward unlocks the shown cat.
        button("Lock", "Locked: watch an ad to unlock", size=(460, 80),
               clicks=[bind(f"{c}/RewardObject", "RewardedAdCallScriptAll", "ShowAllRewardedAdsRespectively")],
               color=[0.55, 0.55, 0.58, 1], font=24, active=False, **bottom(0, -265)),
        label("StatusRewardOneClick", "", size=(600, 40), font=22, **bottom(0, -195)),
        panel("Coins", size=(200, 60), color=PANEL, children=[
            icon("Icon", "coin.png", (-62, 0), (44, 44), color=[1, 1, 1, 1]),
            label("Caption", "Coins", (-10, 0), (70, 40), 22, color=PAPER),
            {"name": "CoinsText", "components": [rect((58, 0), (80, 40)), text_comp("100", 26, "MidCenter",
                                                                                      PAPER)]}], **bottom_right(520, -300)),
    ]
    return {"comment": "Build index 3 (and \"SelectionCat\"): the cat carousel with back, next, play and lock; the "
                       "play button records the cat, switches to the level tune and loads the chosen row; the lock follows the "
                       "shown cat from the screen's opening and after every next or back. "
                       "\"Cat Select/RewardObject\" is the ad kit's reward object (rewarded chain, adapters and the reward "
                       "value); the lock button shows a rewarded ad, whose reward unlocks the shown cat and adds coins. "
                       "(Generated by tools/scenes/make_menu_scenes.py.)",
            "objects": [
                camera((0, 1.3, -3.2), (12, 0, 0)), sun(), look(), music(),
                box("Pedestal", (0, -0.1, 0), [2.4, 0.2, 2.4], [0.85, 0.82, 0.75, 1], "Cylinder"),
                {"name": "Cats", "children": [
                    model_cat(name, i, (0, 0, 0), (0, 200, 0), active=(i == 0))
                    for i, (name, _, _) in enumerate(CATS)]},
                {"name": c, "components": [
                    {"type": "SelectCat", "fields": {"AllCats": cats, "btnBack": "UiRoot/Back",
                                                     "btnnext": "UiRoot/Next"}},
                    {"type": "RewardedCatsPrefs", "fields": {
                        "btnLock": "UiRoot/Lock", "btnPlay": "UiRoot/Play",
                        "CheckRewardedboll": f"{c}/RewardObject:RewardedAddsSettings",
                        "selectCatScript": f"{c}:SelectCat"}},
                    {"type": "SoundManagerSwichAudio"},
                    {"type": "RowSceneLoader"},
                    # The lock and play buttons for the cat shown when the screen opens.
                    {"type": "CallsOnOpen", "fields": {"calls": [check]}}],
                 # The ad kit's reward object: rewarded chain, adapters and the reward value.
                 "children": [{"template": "RewardObject"}]},
                canvas(ui),
            ]}


def settings():
    s = "Settings"

    def toggle(name, text, y, picture):
        """A row with a switch: the grey "off" switch, covered while on by the green "on" one (the toggle's
        graphic, shown while on): two pictures of content/textures/ui/."""
        return {"name": name,
                "components": [rect((0, y), (460, 90)), image(PAPER, 0.2, SHADOW, 6),
                               {"type": "Toggle", "fields": {"isOn": True, "graphic": f"UiRoot/{name}/Box/Check",
                                                             "pressedColor": PRESSED, "hoverColor": HOVER}}],
                "children": [
                    icon("Icon", picture, (-180, 0), (52, 52), color=INK),
                    label("Label", text, (-30, 0), (200, 60), 32, "MidLeft"),
                    {"name": "Box", "components": [rect((150, 0), (110, 56)),
                                                   image([1, 1, 1, 1], texture="ui/switch_off.png")],
                     "children": [{"name": "Check", "components": [rect(stretch=True),
                                                                   image([1, 1, 1, 1], texture="ui/switch_on.png")]}]}]}

    return {"comment": "Build index 4: the music and sound switches; both are stored in every frame from the toggles. "
                       "(Generated by tools/scenes/make_menu_scenes.py.)",
            "objects": [camera((0, 1, -5), (0, 0, 0)), music(),
                        {"name": s, "components": [{"type": "Soundmanager", "fields": {
                            "music": "UiRoot/Music", "sound": "UiRoot/Sound"}}]},
                        canvas([backdrop(), label("Title", "Settings", size=(800, 80), font=56, **top(0, 305)),
                                toggle("Music", "Music", 80, "music.png"), toggle("Sound", "Sound", -30, "sound.png"),
                                button("Back", "Back", (0, -220), (240, FINGER), [bind(s, "Soundmanager", "Menu")])])]}


MISSIONS = [
    ("Catch twenty", "Catch 20 rats anywhere in the city. Rats wake up when you come close, so creep up and "
                     "pounce. Stray dogs bite: run to a person and they will call the dogs off."),
    ("Against the clock", "Two rows of timed levels. Level 1 asks for 2 rats, each level one more, and the "
                          "clock gives you a little more time for each. Finish a level to open the next."),
    ("The forbidden colour", "Catch rats, but one colour at a time is forbidden. Watch the sign: catching a "
                             "rat of the forbidden colour ends the mission."),
    ("Find the girl", "A girl somewhere in the city is waiting for her cat. Reach her within 300 seconds "
                      "without being bitten to pieces by the dogs."),
]


def about_mission():
    a = "About"
    tabs, panels = [], []
    for i, (title, text) in enumerate(MISSIONS):
        tabs.append(button(f"Tab {i + 1}", f"Mission {i + 1}", size=(220, FINGER),
                           clicks=[bind(a, "MissionShow", f"btnMission{i + 1}")], **top(-360 + i * 240, 220)))
        # Under the tabs and above the bottom row at every phone size: placed from the top edge.
        panels.append(panel(f"Mission {i + 1}", size=(900, 250), color=PANEL, children=[
            label("Heading", title, (0, 88), (820, 56), 38, color=PAPER),
            label("Text", text, (0, -32), (800, 160), 28, "TopLeft", PAPER)], active=(i == 0), **top(0, 360 - 190 - 125)))
    ui = [backdrop(), label("Title", "Missions", size=(800, 70), font=48, **top(0, 310))] + tabs + panels + [
        button("HowPlay", "How to play", size=(280, FINGER), clicks=[bind(a, "MissionShow", "HowPlay")],
               **bottom(-160, -285)),
        button("Menu", "Menu", size=(280, FINGER), clicks=[bind(a, "MissionShow", "menu")], color=BUTTON_DARK,
               text_color=PAPER, **bottom(160, -285))]
    return {"comment": "\"AboutMission\": the four mission descriptions, one at a time, and the ways on to the "
                       "instructions and the menu. (Generated by tools/scenes/make_menu_scenes.py.)",
            "objects": [camera((0, 1, -5), (0, 0, 0)), music(),
                        {"name": a, "components": [{"type": "MissionShow", "fields": {
                            "mission1": "UiRoot/Mission 1", "mission2": "UiRoot/Mission 2",
                            "mission3": "UiRoot/Mission 3", "mission4": "UiRoot/Mission 4"}},
                            {"type": "BackBtn"}]},
                        canvas(ui)]}


HOW_TO = ("Walk and run with the stick on the left (W A S D or the arrow keys).\n"
          "Jump with \"Jump\" (Space); jump higher with \"Fire1\" (Left Shift).\n"
          "Drag on the right of the screen to turn the camera (hold the right mouse button); the sliders under "
          "Camera on the pause screen set its speed, distance and height.\n"
          "Touch a rat to catch it. Rats wake up when you come within three steps.\n"
          "Dogs chase you and bite. Run to a person: they call the dogs off.\n"
          "Pause with the pause button (P).")


def how_play():
    h = "How To"
    return {"comment": "\"HowPlay\": the instructions, and back to the mission descriptions. "
                       "(Generated by tools/scenes/make_menu_scenes.py.)",
            "objects": [camera((0, 1, -5), (0, 0, 0)), music(),
                        {"name": h, "components": [{"type": "BackBtn"}]},
                        canvas([backdrop(), label("Title", "How to play", size=(800, 70), font=48, **top(0, 300)),
                                panel("Instructions", (0, 0), (1000, 330), PANEL, [
                                    label("Text", HOW_TO, (0, 0), (940, 300), 24, "TopLeft", PAPER)]),
                                button("Back", "Back", size=(240, FINGER), clicks=[bind(h, "BackBtn", "back")],
                                       **bottom(0, -285))])]}


def empty_scene():
    e = "Empty"
    return {"comment": "\"EmptyScene\": a pass-through that switches the music to its second clip with the fades. "
                       "(Generated by tools/scenes/make_menu_scenes.py.)",
            "objects": [camera((0, 1, -5), (0, 0, 0), clear=[0.1, 0.1, 0.12, 1]),
                        {"name": e, "components": [{"type": "EmptySceneScript"},
                                                   {"type": "TitleCard", "fields": {"seconds": 0}}]},
                        canvas([button("Menu", "Menu", size=(240, FINGER), clicks=[bind(e, "TitleCard", "LoadMenu")],
                                       **bottom(0, -285))])]}


def main():
    TEMPLATES.mkdir(parents=True, exist_ok=True)
    outputs = {
        TEMPLATES / "SoundManager.json": sound_manager_template(),
        SCENES / "splash.json": splash(),
        SCENES / "main_menu.json": main_menu(),
        SCENES / "selection_mission.json": selection_mission(),
        SCENES / "selection_cat.json": selection_cat(),
        SCENES / "settings.json": settings(),
        SCENES / "about_mission.json": about_mission(),
        SCENES / "how_play.json": how_play(),
        SCENES / "empty_scene.json": empty_scene(),
    }
    for path, data in outputs.items():
        path.write_text(json.dumps(data, indent=1) + "\n")
        print(f"wrote {path.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
