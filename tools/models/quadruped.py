# Four-legged bodies shared by the cat, the rats and the dogs: one rig shape
# (body, head, tail in two pieces, four legs, an optional jaw) scaled per
# animal, and the mesh parts laid on it.
from kit import Builder, armature


def rig(name, length, height, leg_gap, head_up, tail_len, jaw=False):
    """Bones for a body `length` long whose back is `height` above the ground."""
    h = height
    half = length / 2
    bones = [
        ("body", (0, half * 0.8, h), (0, -half * 0.8, h), None),
        ("head", (0, -half * 0.9, h + head_up * 0.3), (0, -half * 0.9, h + head_up), "body"),
        ("tail1", (0, half, h + 0.02), (0, half + tail_len * 0.4, h + tail_len * 0.45), "body"),
        ("tail2", (0, half + tail_len * 0.4, h + tail_len * 0.45), (0, half + tail_len * 0.6, h + tail_len), "tail1"),
    ]
    for side, x in (("L", leg_gap), ("R", -leg_gap)):
        bones.append(("leg_f" + side, (x, -half * 0.65, h - 0.02), (x, -half * 0.65, 0.02), "body"))
        bones.append(("leg_b" + side, (x, half * 0.65, h - 0.02), (x, half * 0.65, 0.02), "body"))
    if jaw:
        bones.append(("jaw", (0, -half * 0.9 - 0.05, h + head_up * 0.35), (0, -half * 0.9 - 0.25, h + head_up * 0.35), "head"))
    return armature(name, bones)


def body(b, length, height, width, leg_gap, leg_r, head_r, head_up, tail_len, cols, snout=0.0, ears="cat",
         jaw=False, ear_size=1.0, tail_thick=1.0, tail_tip=None, ear_tufts=None):
    """Mesh parts on the rig of `rig` with the same measures. cols: fur, dark, light, nose, eye.
    The shape may differ on the same bones: ear_size scales the ears, tail_thick the tail's girth,
    tail_tip colours the tail's end, ear_tufts puts tufts of that colour on pointed ears."""
    fur, dark, light, nose, eye = cols
    h = height
    half = length / 2
    # body and chest
    b.ball((0, 0.05 * length, h), (width / 2, half, width * 0.45), fur, "body", rings=5, segments=8)
    b.ball((0, -half * 0.55, h + 0.01), (width * 0.48, half * 0.45, width * 0.5), fur, "body", rings=4, segments=8)
    b.ball((0, -half * 0.55, h - width * 0.25), (width * 0.3, half * 0.35, width * 0.22), light, "body", rings=3,
           segments=6)
    # head
    hy, hz = -half * 0.9 - head_r * 0.5, h + head_up * 0.62
    b.ball((0, hy, hz), (head_r, head_r * 0.95, head_r * 0.88), fur, "head", rings=4, segments=8)
    muzzle_y = hy - head_r * 0.75 - snout * 0.5
    b.ball((0, muzzle_y, hz - head_r * 0.25), (head_r * 0.5, head_r * 0.4 + snout * 0.5, head_r * 0.38), light,
           "head", rings=3, segments=6)
    b.box((0, muzzle_y - head_r * 0.4 - snout * 0.5, hz - head_r * 0.1), (head_r * 0.3, head_r * 0.14, head_r * 0.2),
          nose, "head")
    for x in (head_r * 0.42, -head_r * 0.42):
        b.box((x, hy - head_r * 0.82, hz + head_r * 0.18), (head_r * 0.22, head_r * 0.08, head_r * 0.22), eye, "head")
        if ears == "cat":
            e = ear_size
            b.prism((x * 1.25, hy + head_r * 0.1, hz + head_r * (0.6 + 0.35 * e)), head_r * 0.35 * e, head_r * 0.7 * e,
                    dark, "head", sides=3, top=0.002, rot=(0, 0, 0.5))
            if ear_tufts:
                b.prism((x * 1.25, hy + head_r * 0.1, hz + head_r * (0.6 + 0.35 * e) + head_r * 0.45 * e),
                        head_r * 0.06, head_r * 0.3, ear_tufts, "head", sides=4, top=0.002)
        elif ears == "round":
            b.prism((x * 1.4, hy + head_r * 0.1, hz + head_r * 0.75), head_r * 0.42, head_r * 0.12, dark, "head",
                    sides=8, rot=(1.4, 0, 0))
        else:  # floppy
            b.box((x * 1.6, hy + head_r * 0.05, hz + head_r * 0.2), (head_r * 0.22, head_r * 0.5, head_r * 0.9), dark,
                  "head", rot=(0, 0.25 if x > 0 else -0.25, 0))
    if jaw:
        b.box((0, muzzle_y - snout * 0.2, hz - head_r * 0.6), (head_r * 0.55, head_r * 0.5 + snout, head_r * 0.18),
              light, "jaw")
    # tail
    t = tail_thick
    b.limb((0, half, h + 0.02), (0, half + tail_len * 0.4, h + tail_len * 0.45), width * 0.12 * t, width * 0.1 * t, fur,
           "tail1")
    b.limb((0, half + tail_len * 0.4, h + tail_len * 0.45), (0, half + tail_len * 0.6, h + tail_len), width * 0.1 * t,
           width * 0.06 * t, dark, "tail2")
    if tail_tip:
        b.ball((0, half + tail_len * 0.58, h + tail_len * 0.9), (width * 0.1 * t, width * 0.1 * t, width * 0.2 * t),
               tail_tip, "tail2", rings=3, segments=6)
    # legs and paws
    for side, x in (("L", leg_gap), ("R", -leg_gap)):
        for end, y in (("f", -half * 0.65), ("b", half * 0.65)):
            bone = "leg_" + end + side
            b.limb((x, y, h - 0.02), (x, y, leg_r * 1.2), leg_r, leg_r * 0.8, fur, bone)
            b.ball((x, y - leg_r * 0.4, leg_r * 0.7), (leg_r * 1.1, leg_r * 1.5, leg_r * 0.7), light, bone, rings=3,
                   segments=6)
