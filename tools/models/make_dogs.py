# The stray dogs in two coats, one rig: dog_run (a chase gallop), dog_walk
# (walking a route) and dog_bite (lunging with the jaw snapping, looped).
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402
import quadruped  # noqa: E402

LENGTH, HEIGHT, WIDTH, GAP, LEG_R, HEAD_R, HEAD_UP, TAIL = 0.9, 0.58, 0.34, 0.12, 0.055, 0.16, 0.3, 0.35

LOOKS = {
    "dog_tan": ("dog_tan", "dog_brown", "cream", "coal", "eye_dark"),
    "dog_dark": ("dog_dark", "coal", "dog_tan", "coal", "eye_dark"),
}


def clips(arm):
    run = {"body": [(0, (-6, 0, 0), (0, 0, 0)), (0.15, (5, 0, 0), (0, 0, 0.07)), (0.3, (6, 0, 0), (0, 0, 0)),
                    (0.45, (-5, 0, 0), (0, 0, 0.05))],
           "head": [(0, (8, 0, 0)), (0.3, (-6, 0, 0))], "jaw": [(0, (12, 0, 0)), (0.3, (4, 0, 0))],
           "tail1": [(0, (10, 0, 0)), (0.3, (25, 0, 0))], "tail2": [(0, (10, 0, 0)), (0.3, (-10, 0, 0))]}
    for leg in ("leg_fL", "leg_fR"):
        run[leg] = [(0, (-50, 0, 0)), (0.3, (45, 0, 0))]
    for leg in ("leg_bL", "leg_bR"):
        run[leg] = [(0, (45, 0, 0)), (0.3, (-50, 0, 0))]
    kit.action(arm, "dog_run", 0.6, run)
    walk = {"body": [(0, (0, 0, 2), (0, 0, 0)), (0.25, (0, 0, 0), (0, 0, 0.015)), (0.5, (0, 0, -2), (0, 0, 0)),
                     (0.75, (0, 0, 0), (0, 0, 0.015))],
            "head": [(0, (4, 0, -5)), (0.5, (4, 0, 5))],
            "tail1": [(0, (-10, 0, 25)), (0.5, (-10, 0, -25))], "tail2": [(0, (0, 0, 15)), (0.5, (0, 0, -15))]}
    for leg, phase in (("leg_fL", 0), ("leg_bR", 0), ("leg_fR", 1), ("leg_bL", 1)):
        a, b = (-25, 25) if phase == 0 else (25, -25)
        walk[leg] = [(0, (a, 0, 0)), (0.5, (b, 0, 0))]
    kit.action(arm, "dog_walk", 1.0, walk)
    bite = {"body": [(0, (0, 0, 0), (0, 0, 0)), (0.2, (8, 0, 0), (0, -0.1, -0.03)), (0.4, (0, 0, 0), (0, 0, 0))],
            "head": [(0, (-10, 0, 0)), (0.2, (25, 0, 8)), (0.4, (-10, 0, 0)), (0.55, (20, 0, -8))],
            "jaw": [(0, (0, 0, 0)), (0.1, (35, 0, 0)), (0.2, (0, 0, 0)), (0.45, (35, 0, 0)), (0.55, (0, 0, 0))],
            "tail1": [(0, (5, 0, 0))],
            "leg_fL": [(0, (-15, 0, 0))], "leg_fR": [(0, (-15, 0, 0))],
            "leg_bL": [(0, (10, 0, 0))], "leg_bR": [(0, (10, 0, 0))]}
    kit.action(arm, "dog_bite", 0.7, bite)


def build(name, cols):
    kit.reset()
    arm = quadruped.rig(name, LENGTH, HEIGHT, GAP, HEAD_UP, TAIL, jaw=True)
    b = kit.Builder()
    quadruped.body(b, LENGTH, HEIGHT, WIDTH, GAP, LEG_R, HEAD_R, HEAD_UP, TAIL, cols, snout=0.12, ears="floppy",
                   jaw=True)
    b.box((0, -LENGTH * 0.45, HEIGHT + 0.12), (WIDTH * 0.7, 0.06, WIDTH * 0.6), "collar", "body", rot=(0.5, 0, 0))
    obj = b.mesh_object(name + "_body")
    b.bind(obj, arm)
    clips(arm)
    kit.export(os.path.join(kit.out_dir(), name + ".glb"))


for look, cols in LOOKS.items():
    build(look, cols)
