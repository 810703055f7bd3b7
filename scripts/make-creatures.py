#!/usr/bin/python3
"""Writes the creatures' content: clips, sounds and templates.

    /usr/bin/python3 scripts/make-creatures.py [CONTENT_DIR]
    /usr/bin/python3 scripts/make-creatures.py --check [CONTENT_DIR]

--check writes nothing into CONTENT_DIR: it makes the files in a temporary
folder and exits 1, naming each file, when a shipped file differs from what
the generator makes (JSON compared as data, sounds byte for byte).

The creatures were first built from the engine's primitive shapes; the
models of content/models/ have replaced the shapes of most of them (see
MODEL_DRAWN). The limp person keeps the bodies and joints made here and is
drawn by the model limp_person, whose bones are those bodies. Standard
library only. Run it again after editing; it rewrites every file it owns and
nothing else.
"""
import json
import math
import os
import random
import shutil
import struct
import sys
import tempfile
import wave

CHECK = "--check" in sys.argv[1:]
ARGS = [a for a in sys.argv[1:] if a != "--check"]
SHIPPED = ARGS[0] if ARGS else os.path.join(os.path.dirname(__file__), "..", "content")
ROOT = tempfile.mkdtemp(prefix="creatures-") if CHECK else SHIPPED
CLIPS = os.path.join(ROOT, "clips")
SOUNDS = os.path.join(ROOT, "sounds")
TEMPLATES = os.path.join(ROOT, "templates")


# The creatures drawn by the glTF models: their templates moved to the models
# (content/models/, tools/models/) and are kept by hand since; this script
# still makes their clips and sounds, and the box-built pieces.
MODEL_DRAWN = {
    "Caller.json",
    "Caller2.json",
    "CallerMan2.json",
    "Dog.json",
    "Girl.json",
    "PosingPerson.json",
    "RatBlack.json",
    "RatBrown.json",
    "RatGray.json",
    "RatWhite.json",
    "StreetPerson0.json",
    "StreetPerson1.json",
    "StreetPerson2.json",
    "StreetPerson3.json",
    "StreetPerson4.json",
    "StreetPerson5.json",
    "StreetPerson6.json",
    "StreetPerson7.json",
}


def write_json(path, data, comment=None):
    if os.path.dirname(path) == TEMPLATES and os.path.basename(path) in MODEL_DRAWN:
        return
    if comment:
        data = {"comment": comment, **data}
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


# ---------------------------------------------------------------------------
# Clips


def keys(times, values):
    return [{"time": round(t, 4), "value": [round(x, 3) for x in v]} for t, v in zip(times, values)]


def swing(path, length, amount, axis=0, phase=0.0, base=(0, 0, 0), position=None, steps=4):
    """A part rocking about one axis: base + amount * sin over the clip."""
    times = [length * i / steps for i in range(steps + 1)]
    values = []
    for t in times:
        v = list(base)
        v[axis] += amount * math.sin(2 * math.pi * (t / length + phase))
        values.append(v)
    curve = {"path": path, "rotation": keys(times, values)}
    if position is not None:
        curve["position"] = keys([0], [position])
    return curve


def bob(path, length, rest, height, steps=4):
    times = [length * i / steps for i in range(steps + 1)]
    values = [[rest[0], rest[1] + height * abs(math.sin(2 * math.pi * t / length)), rest[2]] for t in times]
    return {"path": path, "position": keys(times, values)}


def clip(name, wrap, curves):
    write_json(os.path.join(CLIPS, name + ".json"), {"name": name, "wrapMode": wrap, "curves": curves})


RAT_BODY = (0, 0.12, 0)


def rat_clips():
    clip("rat_walk", "Loop", [bob("Body", 0.4, RAT_BODY, 0.02),
                              swing("Body/Tail", 0.4, 25, axis=1, position=(0, 0.01, -0.22))])
    clip("rat_scurry", "Loop", [bob("Body", 0.22, RAT_BODY, 0.03),
                                swing("Body/Tail", 0.22, 35, axis=1, position=(0, 0.01, -0.22))])
    clip("rat_idle", "Loop", [{"path": "Body", "position": keys([0], [RAT_BODY])},
                              swing("Body/Head", 1.6, 30, axis=1, position=(0, 0.04, 0.24)),
                              swing("Body/Tail", 1.6, 10, axis=1, position=(0, 0.01, -0.22))])
    clip("rat_sniff", "Loop", [{"path": "Body", "position": keys([0], [RAT_BODY])},
                               swing("Body/Head", 0.5, 12, axis=0, base=(-10, 0, 0), position=(0, 0.04, 0.24))])
    clip("rat_death", "Once", [{"path": "Body",
                                "position": keys([0, 0.3, 0.6], [RAT_BODY, (0, 0.2, 0), (0, 0.08, 0)]),
                                "rotation": keys([0, 0.3, 0.6], [(0, 0, 0), (0, 0, 60), (0, 0, 90)])}])


DOG_BODY = (0, 0.55, 0)
DOG_LEGS = {"LegFL": (-0.13, -0.15, 0.33), "LegFR": (0.13, -0.15, 0.33),
            "LegBL": (-0.13, -0.15, -0.33), "LegBR": (0.13, -0.15, -0.33)}


def dog_gait(length, amount, height):
    curves = [bob("Body", length, DOG_BODY, height)]
    for name, at in DOG_LEGS.items():
        phase = 0.0 if name in ("LegFL", "LegBR") else 0.5
        curves.append(swing("Body/" + name, length, amount, phase=phase, position=at))
    curves.append(swing("Body/Tail", length, 20, axis=1, base=(-30, 0, 0), position=(0, 0.12, -0.45)))
    return curves


def dog_clips():
    clip("dog_walk", "Loop", dog_gait(0.6, 22, 0.02))
    clip("dog_run", "Loop", dog_gait(0.32, 40, 0.06))
    clip("dog_bite", "Loop", [{"path": "Body", "position": keys([0], [DOG_BODY])},
                              {"path": "Body/Head",
                               "position": keys([0, 0.15, 0.4], [(0, 0.15, 0.5), (0, 0.05, 0.62), (0, 0.15, 0.5)]),
                               "rotation": keys([0, 0.15, 0.4], [(-10, 0, 0), (25, 0, 0), (-10, 0, 0)])},
                              swing("Body/Tail", 0.4, 30, axis=1, base=(-45, 0, 0), position=(0, 0.12, -0.45))])


# People: the parts are siblings under the person's root, so that a limp
# person's limbs can each carry a body of their own.
PERSON = {"Pelvis": (0, 0.95, 0), "Chest": (0, 1.32, 0), "Head": (0, 1.72, 0),
          "ArmL": (-0.27, 1.55, 0), "ArmR": (0.27, 1.55, 0), "LegL": (-0.1, 0.9, 0), "LegR": (0.1, 0.9, 0)}


def person_walk(name, arm, leg, length):
    clip(name, "Loop", [swing("ArmL", length, arm, position=PERSON["ArmL"]),
                        swing("ArmR", length, arm, phase=0.5, position=PERSON["ArmR"]),
                        swing("LegL", length, leg, phase=0.5, position=PERSON["LegL"]),
                        swing("LegR", length, leg, position=PERSON["LegR"]),
                        bob("Chest", length / 2, PERSON["Chest"], 0.02)])


# Seventeen standing poses: (chest pitch, head [pitch, yaw], arm L, arm R, leg L, leg R) as Euler degrees.
POSES = [
    ((0, 0, 0), (0, 0, 0), (0, 0, 8), (0, 0, -8), (0, 0, 0), (0, 0, 0)),          # 01 at ease
    ((0, 0, 0), (10, 0, 0), (-60, 0, 10), (-60, 0, -10), (0, 0, 0), (0, 0, 0)),   # 02 reading a phone
    ((0, 0, 0), (0, 30, 0), (0, 0, 8), (-170, 0, 0), (0, 0, 0), (0, 0, 0)),       # 03 waving
    ((0, 0, 0), (0, 0, 0), (0, 0, 60), (0, 0, -60), (0, 0, 5), (0, 0, -5)),       # 04 arms out
    ((0, 0, 0), (-15, 0, 0), (-150, 0, 30), (-150, 0, -30), (0, 0, 0), (0, 0, 0)),  # 05 stretching
    ((15, 0, 0), (20, 0, 0), (-30, 0, 0), (-30, 0, 0), (0, 0, 0), (0, 0, 0)),     # 06 leaning to look
    ((0, 0, 0), (0, -40, 0), (-80, 40, 0), (0, 0, -8), (0, 0, 0), (0, 0, 0)),     # 07 pointing
    ((0, 0, 0), (0, 0, 0), (-20, 0, 35), (-20, 0, -35), (0, 0, 10), (0, 0, -10)),  # 08 hands on hips
    ((0, 0, 0), (0, 20, 10), (-110, 0, 40), (0, 0, -8), (0, 0, 0), (0, 0, 0)),    # 09 on the phone
    ((-5, 0, 0), (-20, 0, 0), (0, 0, 8), (0, 0, -8), (-20, 0, 0), (5, 0, 0)),     # 10 looking up, a step
    ((0, 0, 0), (0, 0, 0), (-40, 30, 0), (-40, -30, 0), (0, 0, 0), (0, 0, 0)),    # 11 arms crossed
    ((0, 0, 5), (0, 0, 15), (0, 0, 8), (0, 0, -8), (0, 0, 0), (0, 0, -12)),       # 12 weight on one leg
    ((10, 0, 0), (10, 0, 0), (-90, 0, 0), (-90, 0, 0), (0, 0, 0), (0, 0, 0)),     # 13 carrying a box
    ((0, 0, 0), (0, 0, 0), (-170, 0, 10), (-170, 0, -10), (0, 0, 0), (0, 0, 0)),  # 14 cheering
    ((20, 0, 0), (30, 0, 0), (-50, 0, 0), (-50, 0, 0), (-30, 0, 0), (0, 0, 0)),   # 15 tying a lace
    ((0, 0, 0), (0, -30, 0), (0, 0, 8), (-60, 0, -50), (0, 0, 0), (0, 0, 0)),     # 16 hailing a taxi
    ((-10, 0, 0), (-30, 0, 0), (-30, 0, 20), (-30, 0, -20), (-10, 0, 0), (-10, 0, 0)),  # 17 looking at the sky
]
assert len(POSES) == 17


def people_clips():
    person_walk("person_walk", 25, 25, 1.0)
    person_walk("TPF_walk", 18, 22, 0.9)
    person_walk("TPM_walk", 28, 28, 1.05)
    clip("person_idle", "Loop", [swing("Chest", 2.4, 2, axis=2, position=PERSON["Chest"]),
                                 swing("Head", 2.4, 15, axis=1, position=PERSON["Head"]),
                                 {"path": "ArmL", "position": keys([0], [PERSON["ArmL"]]), "rotation": keys([0], [(0, 0, 8)])},
                                 {"path": "ArmR", "position": keys([0], [PERSON["ArmR"]]), "rotation": keys([0], [(0, 0, -8)])}])
    for i, (chest, head, arm_l, arm_r, leg_l, leg_r) in enumerate(POSES, 1):
        parts = {"Chest": chest, "Head": head, "ArmL": arm_l, "ArmR": arm_r, "LegL": leg_l, "LegR": leg_r}
        clip("pose%02d" % i, "Loop", [{"path": p, "position": keys([0], [PERSON[p]]), "rotation": keys([0], [r])}
                                      for p, r in parts.items()])


# ---------------------------------------------------------------------------
# Sounds (16-bit mono WAV)


# The loudest sample of each sound, as a fraction of full scale: the level it
# is mixed at. A bite and a catch's squeak each sound twice at once (at the
# creature's place and from its own speaker), the squeak with the catch
# chime, all over the music, so they sit lowest: together they stay under
# the mix's ceiling.
LEVELS = {"rat_squeak.wav": 0.2, "dog_bite.wav": 0.24, "help_me.wav": 0.4}


def write_wav(name, samples, rate=22050):
    samples = [max(-1, min(1, s)) for s in samples]
    gain = LEVELS[name] / max(1e-9, max(abs(s) for s in samples))
    with wave.open(os.path.join(SOUNDS, name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(round(s * gain * 32767))) for s in samples))


def envelope(i, n, attack=0.02):
    t = i / n
    return min(1.0, t / attack) * (1 - t) ** 1.5


def sounds():
    rate = 22050
    rng = random.Random(7)
    n = int(0.2 * rate)
    phase = 0.0
    squeak = []
    for i in range(n):
        f = 2400 + 1400 * math.sin(math.pi * i / n)
        phase += 2 * math.pi * f / rate
        squeak.append(0.6 * envelope(i, n) * math.sin(phase))
    write_wav("rat_squeak.wav", squeak)

    n = int(0.35 * rate)
    bite, low = [], 0.0
    for i in range(n):
        low = 0.8 * low + 0.2 * rng.uniform(-1, 1)
        growl = math.sin(2 * math.pi * 95 * i / rate) * (0.5 + 0.5 * math.sin(2 * math.pi * 23 * i / rate))
        bite.append(envelope(i, n, 0.01) * (0.7 * low * 3 + 0.4 * growl))
    write_wav("dog_bite.wav", bite)

    help_me = []
    for f0, length in ((300, 0.22), (0, 0.05), (250, 0.35)):
        n = int(length * rate)
        for i in range(n):
            if f0 == 0:
                help_me.append(0.0)
                continue
            f = f0 * (1 + 0.1 * math.sin(math.pi * i / n))
            s = sum(math.sin(2 * math.pi * f * k * i / rate) / k for k in (1, 2, 3, 4))
            help_me.append(0.35 * envelope(i, n, 0.05) * s)
    write_wav("help_me.wav", help_me)


# ---------------------------------------------------------------------------
# Shapes


def mesh(name, shape, color, position=(0, 0, 0), scale=(1, 1, 1), rotation=None, children=None):
    o = {"name": name, "position": list(position), "scale": list(scale),
         "components": [{"type": "MeshView", "fields": {"mesh": shape, "material": {"color": list(color) + [1]}}}]}
    if rotation:
        o["rotation"] = list(rotation)
    if children:
        o["children"] = children
    return o


def part(name, position, children, components=None):
    o = {"name": name, "position": list(position), "children": children}
    if components:
        o["components"] = components
    return o


# ---------------------------------------------------------------------------
# Rats

RAT_COLORS = {"Gray": (0.55, 0.56, 0.6), "Brown": (0.5, 0.31, 0.16), "Black": (0.09, 0.09, 0.1),
              "White": (0.96, 0.96, 0.94)}
PINK = (0.95, 0.62, 0.66)


def rat(tag):
    name = "Rat" + tag
    fur = RAT_COLORS[tag]
    ear = PINK if tag != "Black" else (0.35, 0.25, 0.27)
    body = part("Body", RAT_BODY, [
        mesh("Fur", "Sphere", fur, scale=(0.22, 0.18, 0.42)),
        part("Head", (0, 0.04, 0.24), [
            mesh("HeadMesh", "Sphere", fur, scale=(0.14, 0.12, 0.17)),
            mesh("Nose", "Sphere", PINK, position=(0, -0.01, 0.09), scale=(0.035, 0.035, 0.035)),
            mesh("EarL", "Sphere", ear, position=(-0.05, 0.06, -0.02), scale=(0.06, 0.06, 0.02)),
            mesh("EarR", "Sphere", ear, position=(0.05, 0.06, -0.02), scale=(0.06, 0.06, 0.02)),
            mesh("EyeL", "Sphere", (0.02, 0.02, 0.02), position=(-0.04, 0.02, 0.06), scale=(0.025, 0.025, 0.025)),
            mesh("EyeR", "Sphere", (0.02, 0.02, 0.02), position=(0.04, 0.02, 0.06), scale=(0.025, 0.025, 0.025))]),
        part("Tail", (0, 0.01, -0.22), [mesh("TailMesh", "Cylinder", PINK, position=(0, 0, -0.17),
                                             rotation=(90, 0, 0), scale=(0.025, 0.17, 0.025))])])
    write_json(os.path.join(TEMPLATES, name + ".json"), {
        "tag": tag,
        "components": [
            {"type": "Body", "fields": {"mass": 0.4}},
            {"type": "CapsuleShape", "fields": {"center": [0, 0.12, 0], "radius": 0.11, "height": 0.5, "direction": 2}},
            {"type": "BoxShape", "fields": {"isZone": True, "center": [0, 0.25, 0], "size": [0.7, 0.5, 0.9]}},
            {"type": "Speaker", "fields": {"autoPlay": False, "placed": 1, "minDistance": 2}},
            {"type": "ClipPlayer", "fields": {"clips": ["rat_walk", "rat_scurry", "rat_idle", "rat_sniff", "rat_death"],
                                             "clip": "rat_idle", "autoPlay": True}},
            {"type": "RatAI", "enabled": False, "fields": {
                "patrolPoints": [], "patrolWalkSpeed": 2,
                "patrolWalkAnimationList": ["rat_walk", "rat_scurry"],
                "patrolIdleAnimationList": ["rat_idle", "rat_sniff"],
                "delayAtPatrolPointMin": 2, "delayAtPatrolPointMax": 5}},
            {"type": "RatActivation", "fields": {"ratAi": name + ":RatAI", "enemy": name}},
            {"type": "RatDeath", "fields": {"ratActivation": name + ":RatActivation", "ratAI": name + ":RatAI",
                                            "deathAnim": "rat_death", "model": name, "deathSound": "rat_squeak.wav"}}],
        "children": [body]},
        comment="A %s rat (tag \"%s\"). Place it and give RatAI its patrol points: "
                "\"fields\": {\"RatAI\": {\"patrolPoints\": [\"Path/To/PointA\", ...]}}. "
                "Wakes when the cat comes within 3 units; caught on contact." % (tag.lower(), tag))


# ---------------------------------------------------------------------------
# Dogs

DOG_FUR = (0.62, 0.46, 0.28)
DOG_DARK = (0.3, 0.2, 0.12)


def dog():
    legs = [part(n, at, [mesh("Mesh", "Box", DOG_FUR, position=(0, -0.18, 0), scale=(0.1, 0.38, 0.1))])
            for n, at in DOG_LEGS.items()]
    body = part("Body", DOG_BODY, [
        mesh("Torso", "Box", DOG_FUR, scale=(0.36, 0.32, 0.85)),
        part("Head", (0, 0.15, 0.5), [
            mesh("HeadMesh", "Box", DOG_FUR, scale=(0.28, 0.26, 0.3)),
            mesh("Snout", "Box", DOG_DARK, position=(0, -0.05, 0.2), scale=(0.16, 0.12, 0.16)),
            mesh("EarL", "Box", DOG_DARK, position=(-0.11, 0.16, -0.04), scale=(0.07, 0.14, 0.05)),
            mesh("EarR", "Box", DOG_DARK, position=(0.11, 0.16, -0.04), scale=(0.07, 0.14, 0.05)),
            mesh("EyeL", "Sphere", (0.05, 0.05, 0.05), position=(-0.07, 0.05, 0.15), scale=(0.04, 0.04, 0.04)),
            mesh("EyeR", "Sphere", (0.05, 0.05, 0.05), position=(0.07, 0.05, 0.15), scale=(0.04, 0.04, 0.04))]),
        part("Tail", (0, 0.12, -0.45), [mesh("TailMesh", "Box", DOG_DARK, position=(0, 0.13, 0), scale=(0.05, 0.26, 0.05))]),
        *legs])
    write_json(os.path.join(TEMPLATES, "Dog.json"), {
        "tag": "Dog",
        "components": [
            {"type": "Body", "fields": {"mass": 20, "angularDamping": 5}},
            {"type": "BoxShape", "fields": {"center": [0, 0.45, 0.05], "size": [0.4, 0.9, 1.1]}},
            {"type": "Speaker", "fields": {"autoPlay": False, "placed": 1, "minDistance": 3}},
            {"type": "ClipPlayer", "fields": {"clips": ["dog_walk", "dog_run", "dog_bite"], "clip": "dog_walk",
                                             "autoPlay": True}},
            {"type": "PatrolBehavior", "fields": {"waypoints": [], "speed": 1.6, "turnSpeed": 240,
                                                  "arriveDistance": 0.6, "walkClip": "dog_walk"}},
            {"type": "ActivationCodeHitDown", "fields": {"PatrolBehaviorVar": "Dog:PatrolBehavior",
                                                         "TestingAI_stand_var": "Dog:MarineTroopHitDownToRun"}},
            {"type": "MarineTroopHitDownToRun", "enabled": False, "fields": {
                "attackDist": 1.4, "zombieActivationDistance": 30, "zombieForDist": None, "localSpeed": 4.5,
                "moveAnim": "dog_run", "attackAnim": "dog_bite", "zombieAttack1": "dog_bite.wav", "model": "Dog"}}],
        "children": [body]},
        comment="A stray dog. Place it and give it a route and, if wanted, the point its chase is bound to: "
                "\"fields\": {\"PatrolBehavior\": {\"waypoints\": [\"Route/A\", \"Route/B\"]}, "
                "\"MarineTroopHitDownToRun\": {\"zombieForDist\": \"Route/A\"}}. "
                "It leaves its route when the cat comes within 5 units and bites within attackDist.")


# ---------------------------------------------------------------------------
# People


def person_parts(skin, hair, top, bottom, long_hair=False, skirt=False):
    hair_scale = (0.27, 0.2 if long_hair else 0.12, 0.28)
    hair_pos = (0, 0.02 if long_hair else 0.07, -0.03)
    legs = []
    for n in ("LegL", "LegR"):
        legs.append(part(n, PERSON[n], [mesh("Trouser", "Box", bottom, position=(0, -0.43, 0), scale=(0.15, 0.86, 0.16)),
                                        mesh("Shoe", "Box", (0.12, 0.1, 0.08), position=(0, -0.86, 0.05), scale=(0.14, 0.08, 0.26))]))
    arms = []
    for n in ("ArmL", "ArmR"):
        arms.append(part(n, PERSON[n], [mesh("Sleeve", "Box", top, position=(0, -0.27, 0), scale=(0.11, 0.54, 0.12)),
                                        mesh("Hand", "Sphere", skin, position=(0, -0.6, 0), scale=(0.1, 0.12, 0.1))]))
    pelvis = [mesh("Hips", "Box", bottom, scale=(0.36, 0.2, 0.22))]
    if skirt:
        pelvis.append(mesh("Skirt", "Cylinder", bottom, position=(0, -0.15, 0), scale=(0.44, 0.16, 0.3)))
    return [
        part("Pelvis", PERSON["Pelvis"], pelvis),
        part("Chest", PERSON["Chest"], [mesh("Shirt", "Box", top, scale=(0.42, 0.55, 0.24))]),
        part("Head", PERSON["Head"], [mesh("Face", "Sphere", skin, scale=(0.24, 0.27, 0.25)),
                                      mesh("Hair", "Sphere", hair, position=hair_pos, scale=hair_scale)]),
        *arms, *legs]


def look_fields(name, skirt):
    return {"body": name,
            "skinParts": [name + "/Head/Face", name + "/ArmL/Hand", name + "/ArmR/Hand"],
            "hairParts": [name + "/Head/Hair"],
            "topParts": [name + "/Chest/Shirt", name + "/ArmL/Sleeve", name + "/ArmR/Sleeve"],
            "bottomParts": [name + "/Pelvis/Hips", name + "/LegL/Trouser", name + "/LegR/Trouser"]
                           + ([name + "/Pelvis/Skirt"] if skirt else [])}


def solid_person(name, tag, components, parts_kw, comment, kinematic=False):
    body = {"mass": 60, "locks": "LockTurn"}
    if kinematic:
        body = {"mass": 60, "kinematic": True, "falls": False}
    write_json(os.path.join(TEMPLATES, name + ".json"), {
        **({"tag": tag} if tag else {}),
        "components": [{"type": "Body", "fields": body},
                       {"type": "CapsuleShape", "fields": {"center": [0, 0.9, 0], "radius": 0.28, "height": 1.8}},
                       *components],
        "children": person_parts(**parts_kw)}, comment=comment)


def callers():
    walker = lambda name, extra: [
        {"type": "BallShape", "fields": {"isZone": True, "center": [0, 0.9, 0], "radius": 2.2}},
        {"type": "Speaker", "fields": {"autoPlay": False, "placed": 1, "minDistance": 4}},
        {"type": "ClipPlayer", "fields": {"clips": ["person_walk", "person_idle"], "clip": "person_walk",
                                         "autoPlay": True}},
        {"type": "PatrolBehavior", "fields": {"waypoints": [], "speed": 1.2, "turnSpeed": 180,
                                              "arriveDistance": 0.5, "walkClip": "person_walk"}},
        {"type": "TriggerCallMan", "fields": {"helpMeSound": "help_me.wav", "idleAnim": "person_idle",
                                              "walkAnim": "person_walk"}}, *extra]
    hi_vis = dict(skin=(0.85, 0.65, 0.5), hair=(0.2, 0.13, 0.08), top=(0.98, 0.7, 0.1), bottom=(0.2, 0.25, 0.4))
    solid_person("Caller", None, walker("Caller", []), hi_vis,
                 "A person who calls the dogs off while the cat stands in their volume during an attack, then walks "
                 "on. Give the route: \"fields\": {\"PatrolBehavior\": {\"waypoints\": [\"Route/A\", ...]}}.")
    solid_person("CallerMan2", "Man2", walker("CallerMan2", []),
                 dict(skin=(0.55, 0.38, 0.26), hair=(0.05, 0.05, 0.05), top=(0.98, 0.45, 0.1), bottom=(0.15, 0.15, 0.18)),
                 "A calling person tagged \"Man2\": once called, stays standing where the cat left them.")
    solid_person("Caller2", None, [
        {"type": "BallShape", "fields": {"isZone": True, "center": [0, 0.9, 0], "radius": 2.0}},
        {"type": "ClipPlayer", "fields": {"clips": ["person_idle"], "clip": "person_idle", "autoPlay": True}},
        {"type": "TriggerCalMan2"}],
        dict(skin=(0.95, 0.8, 0.68), hair=(0.6, 0.6, 0.6), top=(0.45, 0.45, 0.5), bottom=(0.3, 0.28, 0.25)),
        "A person who turns to the cat and freezes during an attack, without calling the dogs off.")
    solid_person("Girl", None, [
        {"type": "BallShape", "fields": {"isZone": True, "center": [0, 0.9, 0], "radius": 1.2}},
        {"type": "ClipPlayer", "fields": {"clips": ["person_idle"], "clip": "person_idle", "autoPlay": True}},
        {"type": "TriggerGirl"}],
        dict(skin=(0.96, 0.82, 0.7), hair=(0.85, 0.65, 0.3), top=(0.95, 0.45, 0.7), bottom=(0.95, 0.45, 0.7),
             long_hair=True, skirt=True),
        "The survival mission's goal: touching her sets Mission4Complete.isComplete.")


def street_people():
    for i in range(8):
        woman = i < 4
        name = "StreetPerson%d" % i
        walk = "TPF_walk" if woman else "TPM_walk"
        maker = "FemaleLookMaker" if woman else "MaleLookMaker"
        solid_person(name, None, [
            {"type": "ClipPlayer", "fields": {"clips": [walk, "person_idle"], "clip": "", "autoPlay": False}},
            {"type": maker, "fields": look_fields(name, woman and i % 2 == 0)},
            {"type": "StrollAhead", "fields": {"speed": 1.1 + 0.05 * i, "whileClip": walk}}],
            dict(skin=(0.85, 0.68, 0.55), hair=(0.2, 0.15, 0.1), top=(0.6, 0.6, 0.6), bottom=(0.3, 0.3, 0.35),
                 long_hair=woman, skirt=woman and i % 2 == 0),
            "Street person %d (%s) for the SPAWNER: dressed by the %s, walks ahead while %s plays."
            % (i, "a woman" if woman else "a man", maker, walk), kinematic=True)


POSE_STATES = [{"state": "pose%02d" % i, "clip": "pose%02d" % i} for i in range(1, 18)]


def posing_and_limp():
    parts_kw = dict(skin=(0.8, 0.6, 0.46), hair=(0.35, 0.2, 0.1), top=(0.2, 0.55, 0.45), bottom=(0.25, 0.22, 0.2))
    write_json(os.path.join(TEMPLATES, "PosingPerson.json"), {
        "components": [{"type": "Body", "fields": {"mass": 60, "kinematic": True, "falls": False}},
                       {"type": "CapsuleShape", "fields": {"center": [0, 0.9, 0], "radius": 0.28, "height": 1.8}},
                       {"type": "ClipMachine", "fields": {"states": POSE_STATES}},
                       {"type": "poses", "fields": {"pose": 1}}],
        "children": person_parts(**parts_kw)},
        comment="A person holding one of seventeen poses: set \"fields\": {\"poses\": {\"pose\": 1..17}}; "
                "above 17 picks one of the first sixteen at random.")

    # The limp person: each limb is a body of its own, kinematic while the
    # poses play, held to the chest or pelvis by a joint once RagDoll lets go.
    # The model limp_person draws it: one bone per body at the body's place
    # (tools/models/make_people.py builds each part inside its body's shape),
    # so the skin follows the bodies as they are posed and as they fall.
    joints = {
        "Pelvis": None,
        "Chest": {"kind": "Cone", "partner": "LimpPerson/Pelvis:Body", "pivot": [0, -0.3, 0], "axis": [0, 1, 0],
                  "swingLimit": 25, "twistLimit": 15},
        "Head": {"kind": "Hinge", "partner": "LimpPerson/Chest:Body", "pivot": [0, -0.15, 0], "axis": [1, 0, 0],
                 "lowAngle": -35, "highAngle": 40},
        "ArmL": {"kind": "Cone", "partner": "LimpPerson/Chest:Body", "pivot": [0, 0, 0], "axis": [0, -1, 0],
                 "swingLimit": 70, "twistLimit": 30},
        "ArmR": {"kind": "Cone", "partner": "LimpPerson/Chest:Body", "pivot": [0, 0, 0], "axis": [0, -1, 0],
                 "swingLimit": 70, "twistLimit": 30},
        "LegL": {"kind": "Cone", "partner": "LimpPerson/Pelvis:Body", "pivot": [0, 0, 0], "axis": [0, -1, 0],
                 "swingLimit": 45, "twistLimit": 15},
        "LegR": {"kind": "Cone", "partner": "LimpPerson/Pelvis:Body", "pivot": [0, 0, 0], "axis": [0, -1, 0],
                 "swingLimit": 45, "twistLimit": 15},
    }
    shapes = {"Pelvis": {"type": "BoxShape", "fields": {"size": [0.36, 0.22, 0.22]}},
              "Chest": {"type": "BoxShape", "fields": {"size": [0.42, 0.58, 0.24]}},
              "Head": {"type": "BallShape", "fields": {"radius": 0.13}},
              "ArmL": {"type": "BoxShape", "fields": {"center": [0, -0.3, 0], "size": [0.11, 0.62, 0.12]}},
              "ArmR": {"type": "BoxShape", "fields": {"center": [0, -0.3, 0], "size": [0.11, 0.62, 0.12]}},
              "LegL": {"type": "BoxShape", "fields": {"center": [0, -0.44, 0], "size": [0.15, 0.88, 0.16]}},
              "LegR": {"type": "BoxShape", "fields": {"center": [0, -0.44, 0], "size": [0.15, 0.88, 0.16]}}}
    masses = {"Pelvis": 12, "Chest": 18, "Head": 5, "ArmL": 3, "ArmR": 3, "LegL": 8, "LegR": 8}
    limbs = []
    for n, at in PERSON.items():
        comps = [{"type": "Body", "fields": {"mass": masses[n], "kinematic": True, "angularDamping": 2, "linearDamping": 0.2}},
                 shapes[n]]
        if joints[n]:
            comps.append({"type": "BodyJoint", "fields": joints[n]})
        limbs.append({"name": n, "position": list(at), "components": comps})
    # The skin's joints are the bodies, in the model's joint order (PERSON's).
    look = {"name": "Look", "components": [{"type": "SkinView", "fields": {
        "mesh": "model:limp_person", "material": {"color": [1, 1, 1, 1]}, "model": "limp_person", "skin": 0,
        "bones": ["LimpPerson/" + n for n in PERSON], "rootBone": "LimpPerson"}}]}
    write_json(os.path.join(TEMPLATES, "LimpPerson.json"), {
        "components": [{"type": "ClipMachine", "fields": {"states": POSE_STATES}},
                       {"type": "poses", "fields": {"pose": 1}},
                       {"type": "RagDoll"}],
        "children": limbs + [look]},
        comment="A person who holds a pose and goes limp after 1 to 4 s: the state machine stops and the limbs' "
                "bodies fall, held by their joints. Drawn by the model limp_person, whose bones are the bodies.")


def street_pieces():
    write_json(os.path.join(TEMPLATES, "Spawner.json"), {
        "components": [{"type": "SPAWNER", "fields": {
            "characters": ["template:StreetPerson%d" % i for i in range(8)], "deviation": 10}}],
        "children": [mesh("Marker", "Cylinder", (0.3, 0.3, 0.35), position=(0, 0.02, 0), scale=(0.8, 0.02, 0.8))]},
        comment="Sends a street person every 1 to 3 s along its forward (+z). Face it down the street and put a "
                "Destroyer where the street ends.")
    write_json(os.path.join(TEMPLATES, "Destroyer.json"), {
        "components": [{"type": "BoxShape", "fields": {"isZone": True, "center": [0, 1.5, 0], "size": [6, 3, 1]}},
                       {"type": "DESTROYER"}]},
        comment="Removes whatever enters its volume (the cat too). Scale it to close the street.")


def check():
    """Compares every file made in ROOT with the one in SHIPPED; returns the problems."""
    problems, count = [], 0
    for sub in ("clips", "sounds", "templates"):
        for name in sorted(os.listdir(os.path.join(ROOT, sub))):
            count += 1
            made, shipped = os.path.join(ROOT, sub, name), os.path.join(SHIPPED, sub, name)
            if not os.path.exists(shipped):
                problems.append(f"{sub}/{name}: not shipped")
                continue
            if name.endswith(".json"):
                try:
                    with open(made) as a, open(shipped) as b:
                        same = json.load(a) == json.load(b)
                except json.JSONDecodeError as e:
                    problems.append(f"{sub}/{name}: not JSON ({e})")
                    continue
            else:
                with open(made, "rb") as a, open(shipped, "rb") as b:
                    same = a.read() == b.read()
            if not same:
                problems.append(f"{sub}/{name}: differs from what the generator makes")
    return problems, count


if __name__ == "__main__":
    for d in (CLIPS, SOUNDS, TEMPLATES):
        os.makedirs(d, exist_ok=True)
    rat_clips()
    dog_clips()
    people_clips()
    sounds()
    for tag in RAT_COLORS:
        rat(tag)
    dog()
    callers()
    street_people()
    posing_and_limp()
    street_pieces()
    if CHECK:
        found, made = check()
        shutil.rmtree(ROOT, ignore_errors=True)
        for p in found:
            print("make-creatures --check: " + p)
        if found:
            print(f"make-creatures --check: {len(found)} of {made} files differ; run scripts/make-creatures.py")
            sys.exit(1)
        print(f"make-creatures --check: all {made} creature files match the generator")
