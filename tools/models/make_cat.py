# The cat in four looks for the cat selection (ginger, tabby, black with
# white socks, cream with dark points), one rig and one set of clips:
# cat_run, cat_idle, cat_jump (both jumps), A_idle (sitting up, tail
# swishing: the end-of-mission pose) and A_walk (the unhurried walk of the
# main menu's strolling cats).
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402
import quadruped  # noqa: E402

LENGTH, HEIGHT, WIDTH, GAP, LEG_R, HEAD_R, HEAD_UP, TAIL = 0.62, 0.36, 0.26, 0.08, 0.035, 0.13, 0.28, 0.5

LOOKS = {
    "cat_ginger": ("ginger", "ginger_dark", "cream", "pink", "eye"),
    "cat_tabby": ("tabby", "tabby_dark", "cream", "pink", "eye"),
    "cat_black": ("coal", "coal_light", "cream", "pink", "eye"),
    "cat_siamese": ("cream", "seal", "seal", "seal", "shirt_blue"),
}

# The four cats differ in shape as well as fur, on the same bones, so they
# are told apart without colour: the ginger is the plain house cat; Smoke
# (the tabby) is stocky, with small ears and a bushy tail; Snow (the
# cream cat with dark points) is slender, with tall ears and a thin whip of
# a tail; Midnight (the black cat) has tufted ears and a white-tipped tail.
SHAPES = {
    "cat_ginger": {"build": 1.0},
    "cat_tabby": {"build": 1.2, "ear_size": 0.72, "tail_thick": 1.75},
    "cat_siamese": {"build": 0.84, "ear_size": 1.45, "tail_thick": 0.65},
    "cat_black": {"build": 0.96, "ear_size": 1.12, "ear_tufts": "cream", "tail_tip": "white"},
}


def clips(arm):
    legs_f, legs_b = ("leg_fL", "leg_fR"), ("leg_bL", "leg_bR")
    # Run: a bounding gallop, front legs together and back legs together.
    run = {"body": [(0, (-5, 0, 0), (0, 0, 0)), (0.125, (4, 0, 0), (0, 0, 0.05)), (0.25, (5, 0, 0), (0, 0, 0)),
                    (0.375, (-4, 0, 0), (0, 0, 0.04))],
           "head": [(0, (6, 0, 0)), (0.25, (-4, 0, 0))],
           "tail1": [(0, (-30, 0, 0)), (0.25, (-15, 0, 0))], "tail2": [(0, (-10, 0, 0)), (0.25, (10, 0, 0))]}
    for leg in legs_f:
        run[leg] = [(0, (-45, 0, 0)), (0.25, (40, 0, 0))]
    for leg in legs_b:
        run[leg] = [(0, (40, 0, 0)), (0.25, (-45, 0, 0))]
    kit.action(arm, "cat_run", 0.5, run)
    # Idle: breathing, a slow look round, the tail swaying.
    idle = {"body": [(0, (0, 0, 0), (0, 0, 0)), (1.0, (0, 0, 0), (0, 0, 0.008))],
            "head": [(0, (0, 0, 0)), (0.7, (0, 0, 18)), (1.4, (4, 0, 0)), (2.1, (0, 0, -18))],
            "tail1": [(0, (-35, 0, 15)), (1.4, (-35, 0, -15))], "tail2": [(0, (-20, 0, -20)), (1.4, (-20, 0, 20))]}
    kit.action(arm, "cat_idle", 2.8, idle)
    # Jump: crouch, stretch out, tuck, land (played at double speed for the first jump).
    jump = {"body": [(0, (0, 0, 0), (0, 0, 0)), (0.15, (6, 0, 0), (0, 0, -0.06)), (0.35, (-18, 0, 0), (0, 0, 0.05)),
                     (0.7, (10, 0, 0), (0, 0, 0.02)), (1.0, (0, 0, 0), (0, 0, 0))],
            "head": [(0, (0, 0, 0)), (0.35, (14, 0, 0)), (0.7, (-8, 0, 0)), (1.0, (0, 0, 0))],
            "tail1": [(0, (-30, 0, 0)), (0.35, (10, 0, 0)), (1.0, (-30, 0, 0))]}
    for leg in legs_f:
        jump[leg] = [(0, (0, 0, 0)), (0.15, (20, 0, 0)), (0.35, (-70, 0, 0)), (0.7, (-20, 0, 0)), (1.0, (0, 0, 0))]
    for leg in legs_b:
        jump[leg] = [(0, (0, 0, 0)), (0.15, (-25, 0, 0)), (0.35, (60, 0, 0)), (0.7, (10, 0, 0)), (1.0, (0, 0, 0))]
    kit.action(arm, "cat_jump", 1.0, jump, loop=False)
    # A_idle: sits up proudly, tail swishing, head tilting.
    sit = {"body": [(0, (-32, 0, 0), (0, 0.04, -0.05))],
           "head": [(0, (28, 0, 0)), (0.8, (28, 0, 12)), (1.6, (28, 0, -12))],
           "tail1": [(0, (50, 0, 30)), (0.8, (50, 0, -30))], "tail2": [(0, (-20, 0, -30)), (0.8, (-20, 0, 30))],
           "leg_fL": [(0, (32, 0, 0))], "leg_fR": [(0, (32, 0, 0))],
           "leg_bL": [(0, (-60, 0, 0), (0, 0.02, 0.02))], "leg_bR": [(0, (-60, 0, 0), (0, 0.02, 0.02))]}
    kit.action(arm, "A_idle", 1.6, sit)
    kit.action(arm, "A_walk", WALK_LENGTH, walk_keys())


# The walk: one paw off the ground at a time, in a cat's order (back left,
# front left, back right, front right), each leg a quarter of the cycle after
# the one before. A paw is down for the first seven twelfths of its own
# cycle, sweeping from reaching forward to pushing back, then lifts and
# swings forward again. The body sways over the leg that carries it and dips
# as each pair of paws changes, the head nods against the dip and the tail
# rides high, swaying slowly.
WALK_LENGTH = 1.2
WALK_STEPS = 12          # keys per cycle (a quarter is three)
WALK_REACH = 24          # degrees forward and back of straight down
WALK_DOWN = 7            # of the twelve steps a paw spends on the ground
WALK_LIFT = 0.025        # metres a swinging paw rises
WALK_ORDER = {"leg_bL": 0, "leg_fL": 3, "leg_bR": 6, "leg_fR": 9}


def leg_at(step):
    """(angle about the model's x in degrees, negative reaching forward; the hip's rise in metres) at a step of
    the leg's own cycle. A leg on the slant is shorter from hip to ground, so the hip drops by as much and the
    paw stays on the ground."""
    step %= WALK_STEPS
    if step <= WALK_DOWN:
        angle, lift = -WALK_REACH + 2 * WALK_REACH * step / WALK_DOWN, 0.0
    else:
        f = (step - WALK_DOWN) / (WALK_STEPS - WALK_DOWN)
        angle, lift = WALK_REACH - 2 * WALK_REACH * f, WALK_LIFT * math.sin(math.pi * f)
    return angle, lift - (HEIGHT - 0.02) * (1 - math.cos(math.radians(angle)))


def walk_keys():
    dt = WALK_LENGTH / WALK_STEPS
    keys = {}
    for leg, start in WALK_ORDER.items():
        frames = []
        for k in range(WALK_STEPS):
            angle, lift = leg_at(k - start)
            frames.append((k * dt, (angle, 0, 0), (0, 0, lift)))
        keys[leg] = frames
    quarter = WALK_LENGTH / 4
    keys["body"] = [(0, (0, -2, 0), (0, 0, 0)), (quarter * 0.5, (0, -1, 0), (0, 0, -0.008)),
                    (quarter, (0, 0, 0), (0, 0, 0)), (quarter * 1.5, (0, 1, 0), (0, 0, -0.008)),
                    (quarter * 2, (0, 2, 0), (0, 0, 0)), (quarter * 2.5, (0, 1, 0), (0, 0, -0.008)),
                    (quarter * 3, (0, 0, 0), (0, 0, 0)), (quarter * 3.5, (0, -1, 0), (0, 0, -0.008))]
    keys["head"] = [(0, (2, 0, 0)), (quarter * 0.5, (-2, 0, 0)), (quarter, (2, 0, 0)), (quarter * 1.5, (-2, 0, 0)),
                    (quarter * 2, (2, 0, 0)), (quarter * 2.5, (-2, 0, 0)), (quarter * 3, (2, 0, 0)),
                    (quarter * 3.5, (-2, 0, 0))]
    # (the tail's first piece turned up from its rest slant, the tip curling back)
    keys["tail1"] = [(0, (18, 0, 8)), (WALK_LENGTH / 2, (18, 0, -8))]
    keys["tail2"] = [(0, (-30, 0, -12)), (WALK_LENGTH / 2, (-30, 0, 12))]
    return keys


def build(name, cols):
    kit.reset()
    arm = quadruped.rig(name, LENGTH, HEIGHT, GAP, HEAD_UP, TAIL)
    b = kit.Builder()
    shape = dict(SHAPES[name])
    build_ = shape.pop("build")
    quadruped.body(b, LENGTH, HEIGHT, WIDTH * build_, GAP, LEG_R * build_, HEAD_R * (0.94 + 0.06 * build_), HEAD_UP,
                   TAIL, cols, **shape)
    obj = b.mesh_object(name + "_body")
    b.bind(obj, arm)
    clips(arm)
    kit.export(os.path.join(kit.out_dir(), name + ".glb"))


for look, cols in LOOKS.items():
    build(look, cols)
