#!/usr/bin/env python3
"""Writes content/scenes/about_achivements.json, the achievements screen
("AboutAchivements"): a list of the ten stored mission achievements on the
left, the chosen one's panel (its pop-up picture and a description typed out
letter by letter) on the right, a share button whose label reads "Share" or
"Locked", and a button back to the main menu.

Run it again after changing the layout or the texts here; the scene file is
committed, so playing needs no tool."""
import json
import os
import sys

# --check: compare the committed output with what this makes (tools/generated_check.py).
if "--check" in sys.argv[1:]:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    import generated_check  # noqa: E402

    sys.exit(generated_check.run(__file__))

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "content", "scenes", "about_achivements.json")

TITLES = ["First Catch", "Ten Rats", "Fifteen Rats", "Quick Paws", "Swift Hunter", "Rat Storm",
          "Black Pair", "White Trio", "Gray Four", "Rescue Run"]
DESCRIPTIONS = [
    "Catch two rats in the first mission.",
    "Catch ten rats in the first mission.",
    "Catch fifteen rats in the first mission.",
    "Catch five rats within 100 seconds in a timed level.",
    "Catch ten rats within 150 seconds in a timed level.",
    "Catch fifteen rats within 200 seconds in a timed level.",
    "Catch two black rats and never a rat of the forbidden colour.",
    "Catch three white rats and never a rat of the forbidden colour.",
    "Catch four gray rats and never a rat of the forbidden colour.",
    "Reach the girl within 100 seconds while the dogs give chase.",
]
SCREEN = "AchivementsShow"


def box(low, high, offset=(0, 0), extra=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "UiBox", "fields": {"anchorLow": list(low), "anchorHigh": list(high), "offset": list(offset),
                                        "extraSize": list(extra), "pivot": list(pivot)}}


# The menus' skin (tools/scenes/make_menu_scenes.py): the palette, rounded buttons with an edge under them,
# cards with a shadow, and text by the type scale.
BLUE, BLUE_EDGE = (0.2, 0.42, 0.72, 1), (0.1, 0.24, 0.46, 1)
ORANGE, ORANGE_EDGE = (1.0, 0.62, 0.16, 1), (0.78, 0.4, 0.06, 1)
CARD = (0.98, 0.96, 0.92, 1)
SHADOW = (0.05, 0.04, 0.1, 0.35)
INK = (0.16, 0.12, 0.1, 1)


def role_for(size):
    return "Title" if size >= 44 else "Heading" if size >= 34 else "Body" if size >= 26 else "Caption"


def text(value, size, align="MidCenter", color=(1, 1, 1, 1), wrap=False):
    return {"type": "Text", "fields": {"text": value, "fontSize": size, "textRole": role_for(size),
                                       "alignment": align, "color": list(color), "wordWrap": wrap}}


def image(color, texture=None, rounding=0.0, shadow=None, depth=0):
    fields = {"color": list(color)}
    if texture:
        fields["texture"] = texture
    if rounding:
        fields["rounding"] = rounding
    if shadow:
        fields["shadowColor"] = list(shadow)
        fields["shadowDepth"] = depth
    return {"type": "Image", "fields": fields}


def button(name, at, size, caption, operation, color=BLUE):
    """A button in the canvas's top-left frame: `at` is its centre, in 1280 x 720 units from the top-left."""
    return {
        "name": name,
        "components": [
            box((0, 1), (0, 1), (at[0], -at[1]), size),
            image(color, rounding=0.28, shadow=ORANGE_EDGE if color == ORANGE else BLUE_EDGE, depth=6),
            {"type": "Button", "fields": {"onPress": [{"object": SCREEN, "component": SCREEN,
                                                       "operation": operation}],
                                          "hoverColor": [0.95, 0.95, 0.95, 1], "pressedColor": [0.8, 0.8, 0.8, 1]}},
        ],
        "children": [{"name": "Label", "components": [box((0, 0), (1, 1)),
                                                      text(caption, 24, color=INK if color == ORANGE else (1, 1, 1, 1))]}],
    }


def panel(n):
    return {
        "name": f"Achive{n}",
        "active": n == 1,
        "components": [box((0, 1), (0, 1), (880, -300), (560, 320)), image(CARD, rounding=0.06, shadow=SHADOW, depth=8)],
        "children": [
            {"name": "Picture", "components": [box((0.5, 1), (0.5, 1), (0, -70), (420, 100)),
                                               image((1, 1, 1, 1), f"achievements/mission{n}")]},
            {"name": "Description", "components": [
                box((0, 0), (1, 0), (0, 100), (-60, 150)),
                text(DESCRIPTIONS[n - 1], 26, "TopLeft", INK, True),
                {"type": "typeWrite", "fields": {"txt": f"UiRoot/Achive{n}/Description"}},
            ]},
        ],
    }


def scene():
    screen_fields = {}
    for n in range(1, 11):
        screen_fields[f"Achive{n}"] = f"UiRoot/Achive{n}"
        screen_fields[f"type{n}"] = f"UiRoot/Achive{n}/Description"
    screen_fields["text"] = "UiRoot/Share/Label"
    children = [
        {"name": "Backdrop", "components": [box((0, 0), (1, 1)), image(CARD, "ui/backdrop.png")]},
        {"name": "Title", "components": [box((0.5, 1), (0.5, 1), (0, -50), (800, 70)),
                                         text("Achievements", 44, color=INK)]},
    ]
    # Two columns of five: every button stays a finger's width tall (76 units, 7 mm on the phones the game
    # aims at) and the list ends above the bottom of a 20:9 screen, which the canvas shows 644 units high.
    for n in range(1, 11):
        column, row = (n - 1) // 5, (n - 1) % 5
        children.append(button(f"Achivement {n}", (160 + column * 280, 140 + row * 86), (260, 76),
                               f"{n}. {TITLES[n - 1]}", f"Achivement{n}"))
    children += [panel(n) for n in range(1, 11)]
    children.append(button("Share", (1020, 560), (220, 76), "Locked", "ShareAchivement", ORANGE))
    children.append(button("Menu", (740, 560), (220, 76), "Menu", "menu"))
    return {
        "comment": "\"AboutAchivements\": the ten stored mission achievements; choosing one shows its panel and types "
                   "out its description, the share button reads \"Share\" when it is earned and \"Locked\" when not. "
                   "(Generated by tools/scenes/make_achievements_scene.py.)",
        "objects": [
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -5], "components": [
                {"type": "Camera", "fields": {"backdrop": "SolidColor", "clearColor": [0.12, 0.2, 0.27, 1]}},
                {"type": "Listener"}]},
            {"name": SCREEN, "components": [{"type": SCREEN, "fields": screen_fields}]},
            {"name": "UiRoot", "components": [{"type": "UiRoot", "fields": {"designSize": [1280, 720],
                                                                          "matchHeight": 0.5}}],
             "children": children},
        ],
    }


if __name__ == "__main__":
    with open(OUT, "w") as f:
        json.dump(scene(), f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(OUT, ROOT))
