# The rats in the four colours of their tags (Gray, Brown, Black, White),
# told apart at a glance: each coat has its own ears, tail and belly shade,
# and a mark on its back whose shape names the colour without it: Gray a
# circle, Brown a square, Black a triangle, White a diamond (the radar draws
# each colour's blip in the same shape).
# Clips: rat_walk (a scurry), rat_idle (sniffing, whiskers up) and
# rat_death (rolls over, legs up; played once).
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402
import quadruped  # noqa: E402

# A little larger than life, so a rat reads on a phone's screen from the follow camera.
S = 1.6
LENGTH, HEIGHT, WIDTH, GAP, LEG_R, HEAD_R, HEAD_UP, TAIL = (v * S for v in (0.26, 0.1, 0.12, 0.04, 0.014, 0.055, 0.03,
                                                                          0.28))

LOOKS = {
    "rat_gray": ("rat_gray", "pink", "concrete", "pink", "eye_dark"),
    "rat_brown": ("rat_brown", "pink", "cardboard", "pink", "eye_dark"),
    "rat_black": ("rat_black", "coal_light", "coal_light", "pink", "shirt_red"),
    "rat_white": ("rat_white", "pink", "white", "pink", "shirt_red"),
}
# The back mark of each colour: its shape and a colour that stands out from the coat.
MARKS = {"rat_gray": ("circle", "white"), "rat_brown": ("square", "white"), "rat_black": ("triangle", "white"),
         "rat_white": ("diamond", "coal")}


def mark(b, shape, col):
    """The colour's mark on the middle of the back, bound to the body: a small
    solid whose outline is the shape from above and from behind alike (a
    ball, a cube, a three-sided pyramid, an eight-sided diamond), so it reads
    whether the camera looks down on the rat or along the street at it."""
    r = WIDTH * 0.34
    # On the body's top (its highest point is 0.45 of the width up, 0.05 of the length back).
    x, y, z = 0, -0.08 * LENGTH, HEIGHT + WIDTH * 0.42  # ahead of the middle, clear of the raised tail
    if shape == "circle":
        b.ball((x, y, z + r * 0.7), (r, r, r), col, "body", rings=5, segments=10)
    elif shape == "square":
        b.box((x, y, z + r * 0.7), (r * 1.7, r * 1.7, r * 1.7), col, "body")
    elif shape == "triangle":  # a pyramid pointing up, one side facing ahead
        b.prism((x, y, z + r * 0.9), r * 1.25, r * 2.0, col, "body", sides=3, top=0.002, rot=(0, 0, math.pi / 2))
    else:  # a diamond: two four-sided pyramids base to base, a corner ahead
        b.prism((x, y, z + r * 1.35), r * 1.05, r * 1.1, col, "body", sides=4, top=0.002, rot=(0, 0, math.pi / 4))
        b.prism((x, y, z + r * 0.25), r * 1.05, r * 1.1, col, "body", sides=4, top=0.002,
                rot=(math.pi, 0, math.pi / 4))


def clips(arm):
    walk = {"body": [(0, (0, 0, 3), (0, 0, 0)), (0.1, (0, 0, 0), (0, 0, 0.012)), (0.2, (0, 0, -3), (0, 0, 0)),
                     (0.3, (0, 0, 0), (0, 0, 0.012))],
            "head": [(0, (0, 0, -4)), (0.2, (0, 0, 4))],
            "tail1": [(0, (-10, 0, 20)), (0.2, (-10, 0, -20))], "tail2": [(0, (0, 0, -25)), (0.2, (0, 0, 25))]}
    for leg, phase in (("leg_fL", 0), ("leg_bR", 0), ("leg_fR", 1), ("leg_bL", 1)):
        a, b = (-40, 40) if phase == 0 else (40, -40)
        walk[leg] = [(0, (a, 0, 0)), (0.2, (b, 0, 0))]
    kit.action(arm, "rat_walk", 0.4, walk)
    idle = {"body": [(0, (0, 0, 0), (0, 0, 0)), (0.6, (-12, 0, 0), (0, 0, 0.02)), (1.2, (0, 0, 0), (0, 0, 0))],
            "head": [(0, (0, 0, 0)), (0.3, (-20, 0, 15)), (0.6, (-25, 0, -15)), (0.9, (-10, 0, 0))],
            "tail1": [(0, (-5, 0, 10)), (0.8, (-5, 0, -10))], "tail2": [(0, (0, 0, 15)), (0.8, (0, 0, -15))]}
    kit.action(arm, "rat_idle", 1.6, idle)
    death = {"body": [(0, (0, 0, 0), (0, 0, 0)), (0.2, (0, 0, 0), (0, 0, 0.06)), (0.5, (0, 180, 0), (0, 0, 0.02)),
                      (0.8, (0, 180, 0), (0, 0, 0.02))],
             "head": [(0, (0, 0, 0)), (0.5, (20, 0, 0))],
             "tail1": [(0, (0, 0, 0)), (0.5, (-30, 0, 0))]}
    for leg in ("leg_fL", "leg_fR", "leg_bL", "leg_bR"):
        death[leg] = [(0, (0, 0, 0)), (0.5, (0, 0, 0)), (0.65, (25, 0, 0)), (0.8, (-10, 0, 0))]
    kit.action(arm, "rat_death", 0.8, death, loop=False)


def build(name, cols):
    kit.reset()
    arm = quadruped.rig(name, LENGTH, HEIGHT, GAP, HEAD_UP, TAIL)
    b = kit.Builder()
    quadruped.body(b, LENGTH, HEIGHT, WIDTH, GAP, LEG_R, HEAD_R, HEAD_UP, TAIL, cols, snout=0.03, ears="round")
    mark(b, *MARKS[name])
    obj = b.mesh_object(name + "_body")
    b.bind(obj, arm)
    clips(arm)
    kit.export(os.path.join(kit.out_dir(), name + ".glb"))


for look, cols in LOOKS.items():
    build(look, cols)
