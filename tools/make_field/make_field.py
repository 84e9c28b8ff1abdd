#!/usr/bin/env python3
"""Lays out the battlefield of the main scene (assets/scenes/Main.json).

Rewrites only the objects it owns (listed in OWNED) and the few fields it sets
on others (the level controller's base, fronts, taken colour and win banner;
the commander's bounds), so the rest of the scene stays as its authors left
it. Running it twice gives the same file.

    python3 tools/make_field/make_field.py

The level runs along +z. The player's base starts at z = -50; the flag of
front i stands at z = FRONT0_Z + i * FRONT_SPACING, so each captured flag
brings the base to where the next front is one spacing ahead.
"""

import json
import math
import os
import random

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SCENE = os.path.join(ROOT, "assets", "scenes", "Main.json")

BASE_Z = -50.0
FRONT0_Z = -5.0
FRONT_SPACING = 45.0  # the base stops at a taken flag: the next flag is as far as the first was
FRONTS = 8
FIELD_HALF_WIDTH = 15.0
LAST_Z = FRONT0_Z + (FRONTS - 1) * FRONT_SPACING  # the last flag
FIELD_START = BASE_Z - 20
FIELD_END = LAST_Z + 30

# The top-level objects this script writes; everything else is left as it is.
OWNED = ["Ground", "FieldNav", "Road", "Stripes", "BaseReference", "PlayerBase", "Fronts", "Scenery", "Pla"]

# The colours the ground may take, one per scene load.
GROUND_COLOURS = [
    [0.42, 0.62, 0.32, 1],  # meadow
    [0.58, 0.64, 0.3, 1],   # dry grass
    [0.33, 0.5, 0.33, 1],   # forest floor
    [0.5, 0.56, 0.36, 1],   # olive
    [0.66, 0.6, 0.32, 1],   # late summer
]


def obj(name, position=None, scale=None, rotation=None, components=None, children=None, **extra):
    o = {"name": name}
    if position is not None:
        o["position"] = [round(v, 3) for v in position]
    if rotation is not None:
        o["rotation"] = rotation
    if scale is not None:
        o["scale"] = [round(v, 3) for v in scale]
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    o.update(extra)
    return o


def mesh(kind, material):
    return {"type": "MeshRenderer", "mesh": kind, "material": material}


def box(material, position, scale, collider=False, name="Box"):
    comps = [mesh("cube", material)]
    if collider:
        comps.append({"type": "BoxCollider"})
    return obj(name, position, scale, components=comps)


def ground():
    length = 700.0
    centre = (FIELD_START + FIELD_END) / 2
    return [
        obj("Ground", [0, -0.5, centre], [420, 1, length],
            components=[mesh("cube", "materials/ground"), {"type": "BoxCollider"},
                        {"type": "grdcolor", "mat": "materials/ground", "c": GROUND_COLOURS}]),
        # Where units may walk: the field between the tree lines.
        obj("FieldNav", [0, -0.5, centre], [2 * FIELD_HALF_WIDTH, 1, FIELD_END - FIELD_START],
            components=[{"type": "NavWalkable", "size": [1, 1, 1]}]),
    ]


def road():
    length = FIELD_END - FIELD_START - 10
    centre = (FIELD_START + FIELD_END) / 2 + 5
    stripes = []
    z = BASE_Z + 10
    i = 0
    while z < FIELD_END - 6:
        stripes.append(obj("Stripe%d" % i, [0, 0.012, z], [0.3, 0.01, 3],
                           components=[mesh("cube", "materials/road_line")]))
        z += 8
        i += 1
    return [
        obj("Road", [0, 0.005, centre], [5, 0.01, length], components=[mesh("cube", "materials/road")]),
        obj("Stripes", children=stripes),
    ]


def base():
    """The player's base: a walled yard the whole width of the field, open
    towards the enemy. Its walls stop the commander; tents and depots join it
    when they are built and advance with it."""
    w, d = 22.0, 12.0  # inner width and depth
    wall_h, wall_t = 1.1, 0.5
    half = w / 2 + wall_t / 2
    kids = [
        box("materials/base_yard", [0, 0.03, 0], [w, 0.06, d], name="Pad"),
        box("materials/base_wall", [-half, wall_h / 2, 0], [wall_t, wall_h, d + wall_t], True, "WallLeft"),
        box("materials/base_wall", [half, wall_h / 2, 0], [wall_t, wall_h, d + wall_t], True, "WallRight"),
        box("materials/base_wall", [0, wall_h / 2, -d / 2 - wall_t / 2], [w + 2 * wall_t, wall_h, wall_t], True,
            "WallBack"),
    ]
    # Gate towers at the open front and the player's own flag at the back.
    for side, x in (("Left", -half), ("Right", half)):
        kids.append(box("materials/base_wall", [x, 1.3, d / 2], [1.0, 2.6, 1.0], True, "Tower" + side))
        kids.append(box("materials/player_flag", [x, 2.75, d / 2], [1.2, 0.3, 1.2], name="TowerTop" + side))
    kids.append(obj("Mast", [0, 2.5, -d / 2 + 0.8], [0.12, 2.5, 0.12],
                    components=[mesh("cylinder", "materials/flag_pole")]))
    kids.append(obj("HomeBanner", [0.6, 4.4, -d / 2 + 0.8], [1.1, 0.7, 0.06],
                    components=[mesh("cube", "materials/player_flag")]))
    kids.append(obj("Pla", [0, 0, d / 2 + 2]))
    return [
        obj("BaseReference", [0, 0, BASE_Z]),
        obj("PlayerBase", [0, 0, BASE_Z], components=[{"type": "materailctr", "tr": "BaseReference"}],
            children=kids),
    ]


def flag(front):
    """The flag: a trigger whose child 0 is the banner that is lowered, turns
    the player's colour and goes up again."""
    return obj("Flag", [0, 0, 0], components=[
        {"type": "BoxCollider", "is_trigger": True, "center": [0, 1.5, 0], "size": [2.4, 3, 2.4]},
        {"type": "flagctr"},
    ], children=[
        obj("Banner", [0.62, 4.5, 0], [1.2, 0.75, 0.06],
            components=[mesh("cube", "materials/flag_enemy"), {"type": "Animator", "controller": "anim/flag"}]),
        obj("Pole", [0, 2.6, 0], [0.14, 2.6, 0.14], components=[mesh("cylinder", "materials/flag_pole")]),
        obj("Knob", [0, 5.25, 0], [0.3, 0.3, 0.3], components=[mesh("sphere", "materials/flag_knob")]),
        obj("Foot", [0, 0.15, 0], [1.4, 0.3, 1.4], components=[mesh("cube", "materials/sandbag")]),
    ])


def sandbags(x, z, length, name):
    return obj(name, [x, 0.35, z], [length, 0.7, 0.9], components=[mesh("cube", "materials/sandbag")])


# What each front holds, from the first to the last: the garrison that stands
# by the flag (under the flag's parent, so the flag stands alone once it is
# beaten) and the enemy placement points in front of it. A point with `lvl`
# fills from level 0 on (g1, then g2, then its pool), one without from level
# 1 on (its pool). Later fronts hold more and stronger groups; level L plays
# fronts 0 .. min(L, 7), so each level has more to beat than the one before.
GARRISONS = ["EnemyGroup3", "EnemyGroup3", "EnemyGroup6", "EnemyGroup6",
             "EnemyGroupTank", "EnemyGroupTank", "EnemyGroup10", "EnemyGroup10"]
POOLS = [
    ["EnemyGroup3"],
    ["EnemyGroup3"],
    ["EnemyGroup3", "EnemyGroup6"],
    ["EnemyGroup3", "EnemyGroup6"],
    ["EnemyGroup6", "EnemyGroupTank"],
    ["EnemyGroup6", "EnemyGroupTank"],
    ["EnemyGroupTank", "EnemyGroup10"],
    ["EnemyGroup10", "EnemyGroupTank"],
]


def enemies_exist():
    return os.path.exists(os.path.join(ROOT, "assets", "templates", "EnemyGroup3.json"))


def placement(name, x, z, lvl, pool):
    return obj(name, [x, 0, z], components=[
        {"type": "instantenemplace", "g1": "EnemyGroup3", "g2": "EnemyGroup3", "enems": pool, "lvl": lvl}])


def front(i):
    z = FRONT0_Z + i * FRONT_SPACING
    post = [flag(i)]
    points = []
    if enemies_exist():
        post.append({"template": GARRISONS[i], "name": "Garrison", "position": [0, 0, -3.0]})
        # Close before the flag, so that the coins and sites of the ground
        # won stay out of their 8.5 m reach.
        points = [placement("PlaceCentre", 0, -7, True, POOLS[i]),
                  placement("PlaceLeft", -6, -5, False, POOLS[i]),
                  placement("PlaceRight", 6, -5, False, POOLS[i])]
        if i >= 4:  # flanks beside the flag, still well clear of the player's sites
            points += [placement("PlaceFlankLeft", -9, -1, False, POOLS[i]),
                       placement("PlaceFlankRight", 9, -1, False, POOLS[i])]
    kids = [
        # The flag's parent: the flag alone once the front is beaten.
        obj("Post", [0, 0, 0], children=post),
        sandbags(-4.5, -3.0, 4.0, "SandbagsLeft"),
        sandbags(4.5, -3.0, 4.0, "SandbagsRight"),
        sandbags(-7.5, 2.0, 3.0, "SandbagsFarLeft"),
        sandbags(7.5, 2.0, 3.0, "SandbagsFarRight"),
    ] + points
    o = obj("Front%d" % i, [0, 0, z], children=kids)
    if i > 0:
        o["active"] = False
    return o


def fronts():
    return [obj("Fronts", children=[front(i) for i in range(FRONTS)])]


def scenery():
    """Trees and rocks beyond the field's edges so that it reads as a place
    and not as a strip in the void. Seeded: the same file every run."""
    rng = random.Random(20261223)
    kids = []
    z = FIELD_START - 20
    n = 0
    while z < FIELD_END + 60:
        for side in (-1, 1):
            for row in range(3):
                x = side * (FIELD_HALF_WIDTH + 3 + row * 7 + rng.uniform(-2, 2))
                zz = z + rng.uniform(-3, 3)
                h = rng.uniform(0.8, 1.3)
                if rng.random() < 0.8:
                    kids.append(obj("Tree%d" % n, [x, 0, zz], [h, h, h], children=[
                        obj("Trunk", [0, 0.8, 0], [0.35, 0.8, 0.35], components=[mesh("cylinder", "materials/tree_trunk")]),
                        obj("Crown", [0, 2.8, 0], [2.4, 3.0, 2.4], components=[mesh("cone", "materials/tree_leaf")]),
                    ]))
                else:
                    kids.append(obj("Rock%d" % n, [x, 0.3 * h, zz], [1.6 * h, 0.9 * h, 1.3 * h],
                                    rotation=[0, rng.uniform(0, 90), 0],
                                    components=[mesh("sphere", "materials/rock")]))
                n += 1
        z += 11
    return [obj("Scenery", children=kids)]


def win_banner():
    rect = lambda amin, amax, pos, size: {"type": "RectTransform", "anchor_min": amin, "anchor_max": amax,
                                          "pivot": [0.5, 0.5], "anchored_position": pos, "size_delta": size}
    return obj("WinBanner", components=[rect([0.5, 0.38], [0.5, 0.38], [0, 0], [440, 150]),
                                        {"type": "Image", "color": [0.1, 0.35, 0.12, 0.85], "raycast_target": False}],
               children=[
                   obj("Title", components=[rect([0, 0.4], [1, 1], [0, 0], [0, 0]),
                                            {"type": "Text", "text": "胜利！", "font_size": 56,
                                             "color": [1, 0.92, 0.35, 1], "alignment": "MiddleCenter",
                                             "wrap": False}]),
                   obj("Subtitle", components=[rect([0, 0], [1, 0.4], [0, 0], [0, 0]),
                                               {"type": "Text", "text": "下一关即将开始", "font_size": 26,
                                                "color": [1, 1, 1, 1], "alignment": "MiddleCenter",
                                                "wrap": False}]),
               ], active=False)


def compact(v):
    return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))


def fmt(v, indent, prefix=0, width=110):
    """The scene files' layout: a scene object one key per line, anything else
    on one line when it fits."""
    c = compact(v)
    if not isinstance(v, (dict, list)) or not v:
        return c
    if not (isinstance(v, dict) and "name" in v) and indent + prefix + len(c) <= width:
        return c
    pad = " " * (indent + 2)
    if isinstance(v, dict):
        items = []
        for k, x in v.items():
            key = json.dumps(k, ensure_ascii=False)
            items.append(pad + key + ": " + fmt(x, indent + 2, len(key) + 2, width))
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    return "[\n" + ",\n".join(pad + fmt(x, indent + 2, 0, width) for x in v) + "\n" + " " * indent + "]"


def spans(text):
    """(start, end, object) of each element of the top-level "objects" array."""
    dec = json.JSONDecoder()
    i = text.index("[", text.index('"objects"')) + 1
    out = []
    while True:
        while text[i] in " \n\t\r,":
            i += 1
        if text[i] == "]":
            return out
        o, end = dec.raw_decode(text, i)
        out.append((i, end, o))
        i = end


def main():
    with open(SCENE, encoding="utf-8") as f:
        text = f.read()
    mine = ground() + road() + base() + fronts() + scenery()
    if "WinBanner" not in text:
        raise SystemExit("make_field: the canvas has no WinBanner; add it before laying out the field")
    elements = spans(text)
    # Children that others put under an object of the field (the formation on
    # the base, ...) stay, after the ones written here.
    old = {o.get("name"): o for _, _, o in elements}
    for m in mine:
        made = {c["name"] for c in m.get("children", [])}
        extra = [c for c in old.get(m["name"], {}).get("children", []) if c.get("name") not in made]
        if extra:
            m["children"] = m.get("children", []) + extra
    # The owned objects take the place of the first of them in the file; the
    # text of every other object is kept as it is.
    placed = False
    head = text[: elements[0][0]]
    body = []
    for start, end, o in elements:
        if o.get("name") in OWNED:
            if not placed:
                body.extend(" " * 4 + fmt(m, 4) for m in mine)
                placed = True
            continue
        body.append(text[start:end])
    if not placed:
        body.extend(" " * 4 + fmt(m, 4) for m in mine)
    tail = text[elements[-1][1]:]
    out = head + ",\n    ".join(b.lstrip() for b in body) + tail
    json.loads(out)
    with open(SCENE, "w", encoding="utf-8") as f:
        f.write(out)


if __name__ == "__main__":
    main()
