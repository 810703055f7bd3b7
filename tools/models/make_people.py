# The street people (two women, two men) and the girl of the survival
# mission. One humanoid rig of eleven bones (Hips, Spine, Head,
# UpperArm_L/R, LowerArm_L/R, UpperLeg_L/R, LowerLeg_L/R). Clips: TPF_walk
# (women), TPM_walk (men), person_idle, and the seventeen poses pose01 ..
# pose17; the girl has girl_idle, girl_walk and girl_wave.
#
# limp_person is the person who goes limp (the LimpPerson template, written
# by scripts/make-creatures.py): seven rigid parts, one for each of the
# ragdoll's bodies (Pelvis, Chest, Head, ArmL, ArmR, LegL, LegR), each
# drawn inside its body's shape and bound to a bone at the body's place. It
# has no clips: the template's bodies carry the parts, posed by the clip
# files and then by the physics.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402


def rig(name, s):
    """Bones of a person `s` times the height of a 1.75 m adult."""
    def p(x, z):
        return (x * s, 0, z * s)
    bones = [("Hips", p(0, 0.92), p(0, 1.04), None), ("Spine", p(0, 1.04), p(0, 1.48), "Hips"),
             ("Head", p(0, 1.5), p(0, 1.76), "Spine")]
    for side, x in (("L", 1), ("R", -1)):
        bones += [("UpperArm_" + side, p(0.21 * x, 1.44), p(0.23 * x, 1.16), "Spine"),
                  ("LowerArm_" + side, p(0.23 * x, 1.16), p(0.24 * x, 0.9), "UpperArm_" + side),
                  ("UpperLeg_" + side, p(0.1 * x, 0.92), p(0.1 * x, 0.5), "Hips"),
                  ("LowerLeg_" + side, p(0.1 * x, 0.5), p(0.1 * x, 0.08), "UpperLeg_" + side)]
    return kit.armature(name, bones)


def body(b, s, look):
    skin, hair, top, bottom, shoe, dress, long_hair = look

    def p(x, y, z):
        return (x * s, y * s, z * s)
    b.box(p(0, 0, 0.97), (0.32 * s, 0.2 * s, 0.18 * s), bottom if not dress else top, "Hips")
    b.box(p(0, 0, 1.26), (0.36 * s, 0.21 * s, 0.44 * s), top, "Spine", taper=1.08 if not dress else 0.95)
    if dress:
        b.prism(p(0, 0, 0.76), 0.28 * s, 0.42 * s, top, "Hips", sides=8, top=0.17 * s)
    b.prism(p(0, 0, 1.5), 0.05 * s, 0.08 * s, skin, "Spine", sides=6)
    b.ball(p(0, 0, 1.63), (0.105 * s, 0.115 * s, 0.13 * s), skin, "Head", rings=4, segments=8)
    b.ball(p(0, 0.035, 1.69), (0.115 * s, 0.1 * s, 0.1 * s), hair, "Head", rings=4, segments=8)
    if long_hair:
        b.box(p(0, 0.07, 1.53), (0.22 * s, 0.08 * s, 0.26 * s), hair, "Head")
    for x in (0.04, -0.04):
        b.box(p(x, -0.105, 1.64), (0.025 * s, 0.015 * s, 0.025 * s), "eye_dark", "Head")
    b.box(p(0, -0.115, 1.6), (0.02 * s, 0.03 * s, 0.03 * s), skin, "Head")
    for side, x in (("L", 1), ("R", -1)):
        b.limb(p(0.21 * x, 0, 1.44), p(0.23 * x, 0, 1.16), 0.055 * s, 0.045 * s, top, "UpperArm_" + side)
        b.limb(p(0.23 * x, 0, 1.16), p(0.24 * x, 0, 0.92), 0.045 * s, 0.035 * s, skin if dress else top,
               "LowerArm_" + side)
        b.ball(p(0.24 * x, 0, 0.88), (0.04 * s, 0.03 * s, 0.05 * s), skin, "LowerArm_" + side, rings=3, segments=6)
        leg = skin if dress else bottom
        b.limb(p(0.1 * x, 0, 0.92), p(0.1 * x, 0, 0.5), 0.075 * s, 0.06 * s, leg, "UpperLeg_" + side)
        b.limb(p(0.1 * x, 0, 0.5), p(0.1 * x, 0, 0.1), 0.055 * s, 0.045 * s, leg, "LowerLeg_" + side)
        b.box(p(0.1 * x, -0.04, 0.04), (0.1 * s, 0.24 * s, 0.08 * s), shoe, "LowerLeg_" + side)


def walk_keys(stride, swing, bob):
    k = {"Hips": [(0, (0, 0, 3), (0, 0, 0)), (0.25, (0, 0, 0), (0, 0, bob)), (0.5, (0, 0, -3), (0, 0, 0)),
                  (0.75, (0, 0, 0), (0, 0, bob))],
         "Spine": [(0, (4, 0, -4)), (0.5, (4, 0, 4))],
         "UpperLeg_L": [(0, (-stride, 0, 0)), (0.5, (stride, 0, 0))],
         "UpperLeg_R": [(0, (stride, 0, 0)), (0.5, (-stride, 0, 0))],
         "LowerLeg_L": [(0, (10, 0, 0)), (0.25, (5, 0, 0)), (0.5, (35, 0, 0)), (0.75, (45, 0, 0))],
         "LowerLeg_R": [(0, (35, 0, 0)), (0.25, (45, 0, 0)), (0.5, (10, 0, 0)), (0.75, (5, 0, 0))],
         "UpperArm_L": [(0, (swing, -6, 0)), (0.5, (-swing, -6, 0))],
         "UpperArm_R": [(0, (-swing, 6, 0)), (0.5, (swing, 6, 0))],
         "LowerArm_L": [(0, (-15, 0, 0))], "LowerArm_R": [(0, (-15, 0, 0))]}
    return k


def idle_keys():
    return {"Spine": [(0, (0, 0, 0)), (1.5, (-2, 0, 0))], "Head": [(0, (0, 0, 0)), (1.0, (0, 0, 12)), (2.0, (4, 0, -8))],
            "UpperArm_L": [(0, (0, -5, 0)), (1.5, (0, -8, 0))], "UpperArm_R": [(0, (0, 5, 0)), (1.5, (0, 8, 0))],
            "LowerArm_L": [(0, (-10, 0, 0))], "LowerArm_R": [(0, (-10, 0, 0))]}


def R(x=0, y=0, z=0, off=None):
    return ((x, y, z), off)


# The seventeen poses of the limp and standing people, in their order.
POSES = [
    {"UpperArm_R": R(0, 150), "LowerArm_R": R(0, 20), "Head": R(0, 0, -10)},                          # waving
    {"UpperArm_L": R(-60, -20), "UpperArm_R": R(-60, 20), "LowerArm_L": R(-110, 0, -20),
     "LowerArm_R": R(-110, 0, 20), "Head": R(-8)},                                                        # calling out
    {"UpperArm_R": R(-90, 5), "Head": R(0, 0, -8)},                                                      # pointing
    {"UpperArm_L": R(0, -45), "UpperArm_R": R(0, 45), "LowerArm_L": R(0, 70), "LowerArm_R": R(0, -70)},  # hands on hips
    {"UpperArm_L": R(-25, -10), "UpperArm_R": R(-25, 10), "LowerArm_L": R(-90, 0, -75),
     "LowerArm_R": R(-90, 0, 75)},                                                                        # arms crossed
    {"UpperArm_L": R(0, -160), "UpperArm_R": R(0, 160), "Head": R(-15)},                                 # cheering
    {"UpperArm_L": R(0, -20), "UpperArm_R": R(0, 20), "LowerArm_L": R(-80, 0, -40),
     "LowerArm_R": R(-80, 0, 40), "Head": R(0, 12)},                                                      # shrugging
    {"UpperArm_R": R(-35, 10), "LowerArm_R": R(-140, 0, 20), "Head": R(12, 0, 10)},                      # thinking
    {"UpperArm_L": R(-20, -5), "UpperArm_R": R(-20, 5), "LowerArm_L": R(-90, 0, -20),
     "LowerArm_R": R(-90, 0, 20), "Head": R(28)},                                                         # on the phone
    {"UpperArm_L": R(-20, -150), "UpperArm_R": R(-20, 150), "LowerArm_L": R(0, -110),
     "LowerArm_R": R(0, 110), "Spine": R(-8)},                                                            # hands behind head
    {"Hips": R(0, 0, 0, (0, 0.05, -0.42)), "UpperLeg_L": R(-90), "UpperLeg_R": R(-90), "LowerLeg_L": R(90),
     "LowerLeg_R": R(90), "LowerArm_L": R(-60), "LowerArm_R": R(-60)},                                   # sitting
    {"Hips": R(0, 0, 0, (0, 0, -0.42)), "UpperLeg_L": R(-90), "LowerLeg_L": R(90), "UpperLeg_R": R(5),
     "LowerLeg_R": R(85), "UpperArm_R": R(-30), "LowerArm_R": R(-60)},                                    # kneeling
    {"Spine": R(0, 0, 25), "Head": R(0, 0, 45), "UpperArm_L": R(0, -10)},                                # looking round
    {"Spine": R(40), "Head": R(10), "UpperArm_L": R(-20), "UpperArm_R": R(-20)},                          # bowing
    {"UpperArm_R": R(-30, 80), "LowerArm_R": R(-135, 0, 30)},                                             # saluting
    {"UpperArm_L": R(0, -170), "UpperArm_R": R(0, 170), "Spine": R(-10), "Head": R(-20)},                # stretching
    {"Hips": R(-90, 0, 0, (0, 0.0, -0.8)), "UpperArm_L": R(0, -60), "UpperArm_R": R(0, 60),
     "UpperLeg_L": R(0, -10), "UpperLeg_R": R(0, 10), "Head": R(0, 0, 30)},                              # lying down
]
assert len(POSES) == 17


LOOKS = {
    "woman_a": (("skin_light", "hair_blond", "dress_purple", "dress_purple", "shoe", True, True), "TPF_walk"),
    "woman_b": (("skin_dark", "hair_dark", "shirt_green", "jeans", "shoe", False, True), "TPF_walk"),
    "man_a": (("skin_mid", "hair_dark", "shirt_blue", "jeans", "shoe", False, False), "TPM_walk"),
    "man_b": (("skin_light", "hair_red", "shirt_red", "trousers", "shoe", False, False), "TPM_walk"),
}


def scaled(keys, s):
    out = {}
    for bone, frames in keys.items():
        out[bone] = [(f[0], f[1], tuple(v * s for v in f[2]) if len(f) > 2 and f[2] else None) for f in frames]
    return out


def build_person(name, look, walk):
    kit.reset()
    arm = rig(name, 1.0)
    b = kit.Builder()
    body(b, 1.0, look)
    b.bind(b.mesh_object(name + "_body"), arm)
    kit.action(arm, walk, 1.0, walk_keys(24, 22, 0.03))
    kit.action(arm, "person_idle", 3.0, idle_keys())
    for i, pose in enumerate(POSES):
        kit.hold(arm, "pose%02d" % (i + 1), pose)
    kit.export(os.path.join(kit.out_dir(), name + ".glb"))


def build_girl():
    s = 0.72
    kit.reset()
    arm = rig("girl", s)
    b = kit.Builder()
    body(b, s, ("skin_light", "hair_red", "dress_yellow", "dress_yellow", "shirt_red", True, True))
    b.bind(b.mesh_object("girl_body"), arm)
    kit.action(arm, "girl_idle", 3.0, idle_keys())
    kit.action(arm, "girl_walk", 0.8, scaled(walk_keys(28, 26, 0.03), s))
    wave = {"UpperArm_R": [(0, (0, 150, 0)), (0.3, (0, 130, 0))], "LowerArm_R": [(0, (0, 30, 0)), (0.3, (0, -10, 0))],
            "UpperArm_L": [(0, (0, -150, 0)), (0.3, (0, -130, 0))], "LowerArm_L": [(0, (0, -30, 0)), (0.3, (0, 10, 0))],
            "Hips": [(0, (0, 0, 0), (0, 0, 0)), (0.3, (0, 0, 0), (0, 0, 0.05))]}
    kit.action(arm, "girl_wave", 0.6, wave)
    kit.export(os.path.join(kit.out_dir(), "girl.glb"))


# Where the limp person's bodies sit, in the game's axes as the LimpPerson
# template places them (x to the person's right, y up, z forward; Blender's
# x is the person's left): the PERSON table of scripts/make-creatures.py.
# tests/game/creatures/street_test.cpp checks that every vertex of the model
# lies inside its bone's body shape.
LIMP_PARTS = {"Pelvis": (0, 0.95, 0), "Chest": (0, 1.32, 0), "Head": (0, 1.72, 0),
              "ArmL": (-0.27, 1.55, 0), "ArmR": (0.27, 1.55, 0), "LegL": (-0.1, 0.9, 0), "LegR": (0.1, 0.9, 0)}


def limp_rig():
    """One bone per body, none a child of another (the bodies are siblings held by joints). Every bone points up
    with no roll, so in the file each joint's rest has no turn: a body standing upright at the bone's head holds
    its part exactly where the model draws it."""
    bones = []
    for name, (x, y, z) in LIMP_PARTS.items():
        head = (-x, -z, y)  # the game's axes into Blender's: x mirrored, forward is -y, up is z
        bones.append((name, head, (head[0], head[1], head[2] + 0.1), None))
    return kit.armature("limp_person", bones)


def limp_body(b, look):
    """The person of `body` drawn to the ragdoll's measures, in Blender's axes (x the person's left, -y forward)."""
    skin, hair, top, bottom, shoe = look
    b.box((0, 0, 0.95), (0.34, 0.2, 0.2), bottom, "Pelvis")
    b.box((0, 0, 1.32), (0.38, 0.21, 0.56), top, "Chest", taper=1.08)
    b.prism((0, 0, 1.605), 0.05, 0.07, skin, "Chest", sides=6)
    b.ball((0, 0, 1.71), (0.105, 0.115, 0.125), skin, "Head", rings=4, segments=8)
    b.ball((0, 0.035, 1.765), (0.115, 0.1, 0.075), hair, "Head", rings=4, segments=8)
    for x in (0.04, -0.04):
        b.box((x, -0.105, 1.72), (0.025, 0.015, 0.025), "eye_dark", "Head")
    b.box((0, -0.115, 1.68), (0.02, 0.03, 0.03), skin, "Head")
    for side, x in (("L", 0.27), ("R", -0.27)):
        arm = "Arm" + side
        b.ball((x, 0, 1.5), (0.052, 0.055, 0.05), top, arm, rings=3, segments=6)
        b.limb((x, 0, 1.52), (x, 0, 1.25), 0.05, 0.045, top, arm)
        b.limb((x, 0, 1.25), (x, 0, 1.0), 0.043, 0.035, skin, arm)
        b.ball((x, 0, 0.975), (0.035, 0.03, 0.045), skin, arm, rings=3, segments=6)
        leg = "Leg" + side
        lx = x * 0.1 / 0.27
        b.limb((lx, 0, 0.9), (lx, 0, 0.5), 0.07, 0.058, bottom, leg)
        b.limb((lx, 0, 0.5), (lx, 0, 0.1), 0.055, 0.045, bottom, leg)
        b.box((lx, -0.03, 0.06), (0.1, 0.18, 0.08), shoe, leg)


def build_limp_person():
    kit.reset()
    arm = limp_rig()
    b = kit.Builder()
    limp_body(b, ("skin_light", "hair_dark", "shirt_red", "jeans", "shoe"))
    b.bind(b.mesh_object("limp_person_body"), arm)
    kit.export(os.path.join(kit.out_dir(), "limp_person.glb"))


for person, (look, walk) in LOOKS.items():
    build_person(person, look, walk)
build_girl()
build_limp_person()
