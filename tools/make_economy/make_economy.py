#!/usr/bin/env python3
"""Writes the economy of the game: the coin, build-site and zone templates,
their materials, and in the main scene the commander's pickup set-up, the
formation and the fight and heal zones on the player's base, and the content
of the eight level objects (coins, build sites, the soldier-level site) and
of `Beyond`, the content the levels after them play with.

    python3 tools/make_economy/make_economy.py

Run it after tools/make_field/make_field.py when both change; that script
keeps the children this one puts on the base. Only the objects named in
EDITED are rewritten in assets/scenes/Main.json; the text of every other
object stays as it is. Running it twice gives the same files. Coins are
placed with a generator seeded per level, so the layout is fixed.
"""

import json
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
ASSETS = os.path.join(ROOT, "assets")
SCENE = os.path.join(ASSETS, "scenes", "Main.json")
sys.path.insert(0, os.path.join(HERE, "..", "make_field"))
from make_field import BASE_Z, FRONT0_Z, fmt, mesh, obj, spans  # noqa: E402

LEVELS = 8
COIN_LAYER, PICKUP_LAYER = 12, 13
SLOTS, SLOT_COLUMNS, SLOT_SPACING = 40, 10, 2.2  # about five agent radii between soldiers
COIN_DIAMETER, COIN_THICKNESS = 0.55, 0.08
ZONE_X, ZONE_Z = 5.0, 8.6  # the fight zone right and the heal zone left of the gate, on the base

# ===== Materials ============================================================

MATERIALS = {
    "coin_grey": {"color": [0.74, 0.76, 0.8, 1]},
    "coin_gold": {"color": [1.0, 0.74, 0.08, 1], "unlit": False},
    "site_pad": {"color": [0.2, 0.45, 0.95, 0.45]},
    "site_frame": {"color": [0.92, 0.95, 1.0, 0.9]},
    "soldier_pad": {"color": [1.0, 0.72, 0.1, 0.45]},
    "fight_zone": {"color": [0.92, 0.2, 0.15, 0.4]},
    "heal_zone": {"color": [0.25, 0.85, 0.35, 0.4]},
    "heal_cross": {"color": [0.9, 1.0, 0.9, 0.85]},
    "slot_marker": {"color": [1, 1, 1, 0.28]},
    "tent_canvas": {"color": [0.38, 0.48, 0.26, 1]},
    "tent_roof": {"color": [0.3, 0.4, 0.2, 1]},
    "tent_door": {"color": [0.12, 0.14, 0.1, 1]},
    "depot_wall": {"color": [0.55, 0.57, 0.55, 1]},
    "depot_roof": {"color": [0.36, 0.38, 0.36, 1]},
    "depot_door": {"color": [0.2, 0.22, 0.2, 1]},
}


def text_mesh(text, size, color, **extra):
    return {"type": "TextMesh", "text": text, "size": size, "color": color, **extra}


# ===== Templates ============================================================

def coin(kind):
    """A flat disc lying on the ground: grey silver or warm gold. Its box
    collider (solid, on the coin layer) meets the commander's body and its
    pickup trigger; paying switches it off."""
    name = "GrisCoin" if kind == "griscoin" else "GoldCoin"
    material = "materials/coin_grey" if kind == "griscoin" else "materials/coin_gold"
    return obj(name, [0, COIN_THICKNESS / 2, 0], [COIN_DIAMETER, COIN_THICKNESS / 2, COIN_DIAMETER],
               tag=kind, layer=COIN_LAYER,
               components=[mesh("cylinder", material), {"type": "MeshCollider", "size": [1, 2, 1]},
                           {"type": kind}])


def soldier_tent():
    """What a tent site builds: a ridge tent with a door facing the enemy,
    which makes the player's soldiers."""
    return obj("SoldierTent", components=[{"type": "instantarmy", "army": "Soldier"}], children=[
        obj("Body", [0, 0.6, 0], [2.4, 1.2, 2.2], components=[mesh("cube", "materials/tent_canvas")]),
        obj("Roof", [0, 1.2, 0], [1.45, 1.45, 2.3], [0, 0, 45], components=[mesh("cube", "materials/tent_roof")]),
        obj("Door", [0, 0.55, 1.11], [0.7, 1.0, 0.02], components=[mesh("cube", "materials/tent_door")]),
        obj("Pennant", [0, 2.45, 0], [0.05, 0.5, 0.05], components=[mesh("cylinder", "materials/flag_pole")]),
        obj("PennantFlag", [0.25, 2.8, 0], [0.45, 0.25, 0.03], components=[mesh("cube", "materials/player_flag")]),
    ])


def tank_depot():
    """What a depot site builds: a shed with a wide door facing the enemy,
    which makes a tank per pause; the tank parks behind it, nearer the base."""
    return obj("TankDepot", components=[{"type": "tankinstant", "tank": "Tank", "tr": "TankDepot/Parking"}],
               children=[
        obj("Parking", [0, 0, -4.0]),
        obj("Walls", [0, 0.8, 0], [3.0, 1.6, 2.6], components=[mesh("cube", "materials/depot_wall")]),
        obj("Roof", [0, 1.7, 0], [3.3, 0.2, 2.9], components=[mesh("cube", "materials/depot_roof")]),
        obj("Door", [0, 0.6, 1.31], [2.0, 1.2, 0.02], components=[mesh("cube", "materials/depot_door")]),
        obj("Chimney", [1.0, 2.1, -0.6], [0.3, 0.6, 0.3], components=[mesh("cylinder", "materials/depot_roof")]),
    ])


def price_label(text, icon, caption):
    """The price above a site: a world-space canvas that faces the game
    camera, a dark pill, a coin picture and the number; the caption says what
    the site is."""
    return obj("Label", [0, 1.2, 1.4], rotation=[50, 0, 0], components=[
        {"type": "RectTransform", "size_delta": [2.6, 1.0]},
        {"type": "Canvas", "render_mode": "WorldSpace"},
    ], children=[
        obj("Back", components=[
            {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1], "size_delta": [0, 0]},
            {"type": "Image", "sprite": "sprites/pill", "color": [0.05, 0.07, 0.12, 0.7], "raycast_target": False}]),
        obj("Icon", components=[
            {"type": "RectTransform", "anchor_min": [0, 0.5], "anchor_max": [0, 0.5], "pivot": [0, 0.5],
             "anchored_position": [0.18, 0], "size_delta": [0.72, 0.72]},
            {"type": "Image", "sprite": "sprites/" + icon, "raycast_target": False}]),
        obj("Price", components=[
            {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1], "pivot": [0.5, 0.5],
             "anchored_position": [0.45, 0], "size_delta": [-0.9, 0]},
            {"type": "Text", "text": text, "font_size": 0.78, "color": [1, 1, 1, 1], "alignment": "MiddleCenter",
             "wrap": False}]),
        obj("Caption", components=[
            {"type": "RectTransform", "anchor_min": [0, 1], "anchor_max": [1, 1], "pivot": [0.5, 0],
             "anchored_position": [0, 0.05], "size_delta": [0, 0.55]},
            {"type": "Text", "text": caption, "font_size": 0.46, "color": [1, 1, 0.85, 1], "alignment": "MiddleCenter",
             "wrap": False}]),
    ])


def pad(material, size=3.0):
    return [
        obj("Frame", [0, 0.015, 0], [size + 0.3, 0.03, size + 0.3], components=[mesh("cube", "materials/site_frame")]),
        obj("Pad", [0, 0.035, 0], [size, 0.03, size], components=[mesh("cube", material)]),
    ]


def trigger(size):
    return {"type": "BoxCollider", "is_trigger": True, "size": [size, 2, size], "center": [0, 1, 0]}


def build_site(name, builds, caption):
    """A build site: a pad on the ground, its price over it, the coin target
    (tagged "tagneeded") and, hidden, what it builds."""
    return obj(name, tag="instantbox", components=[
        trigger(3.0),
        {"type": "instantbox", "numbertag": name + "/Label/Price", "tagbug": name + "/Target",
         "gm": name + "/" + builds},
    ], children=pad("materials/site_pad") + [
        price_label("10", "coin_grey", caption),
        obj("Target", [0, 0.6, 0], tag="tagneeded"),
        {"template": builds, "active": False},
    ])


def soldier_level_site():
    """The soldier-level site: paid with gold coins, it stays; its price is a
    3D label."""
    return obj("SoldierLevelSite", tag="solidlvl", components=[
        trigger(3.0),
        {"type": "solidlvlup", "numbertag": "SoldierLevelSite/Price", "tagbug": "SoldierLevelSite/Target"},
    ], children=pad("materials/soldier_pad") + [
        obj("Price", [0, 2.3, 0], components=[text_mesh("30", 0.9, [1, 0.82, 0.2, 1])]),
        obj("Caption", [0, 3.15, 0], components=[text_mesh("士兵升级", 0.5, [1, 1, 1, 1])]),
        obj("Target", [0, 0.6, 0], tag="tagneeded"),
    ])


def reward(name, kind, burst):
    """A reward video's prize: five coins in a ring, with a burst."""
    coins = [{"template": kind, "position": [round(1.1 * math.cos(i * 2 * math.pi / 5), 3), COIN_THICKNESS / 2,
                                             round(1.1 * math.sin(i * 2 * math.pi / 5), 3)]} for i in range(5)]
    return obj(name, components=[{"type": "ParticleBurst", "count": 16, "color": burst, "speed": 3,
                                  "lifetime": 0.6}], children=coins)


TEMPLATES = {
    "GrisCoin": coin("griscoin"),
    "GoldCoin": coin("goldcoin"),
    "SoldierTent": soldier_tent(),
    "TankDepot": tank_depot(),
    "TentSite": build_site("TentSite", "SoldierTent", "兵营"),
    "DepotSite": build_site("DepotSite", "TankDepot", "坦克厂"),
    "SoldierLevelSite": soldier_level_site(),
    "AdJ": reward("AdJ", "GoldCoin", [1, 0.85, 0.3, 1]),
    "AdY": reward("AdY", "GrisCoin", [0.85, 0.88, 0.95, 1]),
}

# ===== The base's economy ===================================================

def formation():
    """40 standing points in the base's yard, front row first, each a faint
    marker shown when its slot opens."""
    slots = []
    rows = SLOTS // SLOT_COLUMNS
    for i in range(SLOTS):
        row, col = divmod(i, SLOT_COLUMNS)
        x = (col - (SLOT_COLUMNS - 1) / 2) * SLOT_SPACING
        z = ((rows - 1) / 2 - row) * SLOT_SPACING
        slots.append(obj("Slot%d" % i, [x, 0, z], active=False, children=[
            obj("Marker", [0, 0.07, 0], [0.9, 0.01, 0.9], components=[mesh("cylinder", "materials/slot_marker")])]))
    return obj("Formation", [0, 0, -0.6], components=[{"type": "dotmanager"}], children=slots)


def zone(name, tag, x, material, label, extra=None):
    size = 3.6
    kids = [obj("Disc", [0, 0.04, 0], [size, 0.01, size], components=[mesh("cylinder", material)]),
            obj("Label", [0, 1.6, 0], components=[text_mesh(label, 0.7, [1, 1, 1, 1])])]
    return obj(name, [x, 0, ZONE_Z], tag=tag, components=[trigger(size)], children=kids + (extra or []))


def base_children():
    cross = [obj("CrossA", [0, 0.06, 0], [1.6, 0.02, 0.45], components=[mesh("cube", "materials/heal_cross")]),
             obj("CrossB", [0, 0.06, 0], [0.45, 0.02, 1.6], components=[mesh("cube", "materials/heal_cross")])]
    return [formation(),
            zone("FightZone", "fight", ZONE_X, "materials/fight_zone", "出击"),
            zone("HealZone", "heal", -ZONE_X, "materials/heal_zone", "治疗", cross)]


def edit_base(o):
    mine = base_children() + [levels()]
    names = {c["name"] for c in mine}
    o["children"] = [c for c in o.get("children", []) if c.get("name") not in names] + mine
    return o


# ===== The commander ========================================================

def edit_commander(o):
    comps = [c for c in o["components"] if c["type"] != "coincolid"]
    comps.append({"type": "coincolid", "grisbug": "Commander/grisbug", "goldbug": "Commander/goldbug"})
    o["components"] = comps
    kids = [c for c in o["children"] if c["name"] != "Pickup"]
    for c in kids:
        if c["name"] == "goldbug":
            c["components"] = [{"type": "goldbug", "grisbug": "Commander/grisbug"}]
    # The pickup trigger reaches coins before the body does; its layer meets
    # coins only, so zones see the commander once.
    kids.append(obj("Pickup", [0, 0, 0], layer=PICKUP_LAYER, components=[
        {"type": "SphereCollider", "is_trigger": True, "radius": 1.0, "center": [0, 0.6, 0]}]))
    o["children"] = kids
    return o


# ===== Level content ========================================================

SITE_ROWS = [-34.0, -29.0]
SITE_COLUMNS = [-7.0, -2.4, 2.4, 7.0]
SOLDIER_SITE = (3.8, -37.9)
START = (0.0, BASE_Z + 6.0)  # where the commander stands when a level starts
# Coins lie between the base and the first front, out of the enemy's reach.
COIN_AREA = (-10.0, 10.0, -41.5, min(FRONT0_Z - 4.5, BASE_Z + 27.0))  # x0, x1, z0, z1
ZONES = [(ZONE_X, BASE_Z + ZONE_Z), (-ZONE_X, BASE_Z + ZONE_Z), (0.0, BASE_Z + 8.0)]  # fight, heal, rewards


def level_plan(level):
    tents = 1 + level // 4
    depots = 1 + level // 4
    tent_price = 8 + 3 * level
    depot_price = 16 + 3 * level
    grey = tents * tent_price + depots * depot_price + 6
    gold = 15 + 6 * level
    return tents, depots, tent_price, depot_price, grey, gold


def site_places(n):
    places = [(x, z) for z in SITE_ROWS for x in SITE_COLUMNS]
    order = [1, 2, 0, 3, 5, 6, 4, 7]
    return [places[i] for i in order[:n]]


def scatter(rng, count, taken, placed):
    """`count` coins in short rows (2 to 5 coins 0.8 m apart) that a walk
    collects, clear of the sites, zones and the coins `placed` so far."""
    x0, x1, z0, z1 = COIN_AREA
    out = []
    tries = 0
    while len(out) < count:
        tries += 1
        if tries > 50000:
            raise SystemExit("make_economy: no room for %d more coins" % (count - len(out)))
        n = min(rng.randint(2, 5), count - len(out))
        ang = rng.uniform(0, math.pi)
        cx, cz = rng.uniform(x0, x1), rng.uniform(z0, z1)
        row = [(cx + (k - (n - 1) / 2) * 0.8 * math.cos(ang), cz + (k - (n - 1) / 2) * 0.8 * math.sin(ang))
               for k in range(n)]
        if any(not (x0 <= x <= x1 and z0 <= z <= z1) for x, z in row):
            continue
        if any(math.hypot(x - tx, z - tz) < 2.7 for x, z in row for tx, tz in taken):
            continue
        if any(math.hypot(x - ox, z - oz) < 0.65 for x, z in row for ox, oz in placed + out):
            continue
        out.extend(row)
    return out


def level(index, name=None, shown=False, hides=()):
    """The content of designed level `index`: its coins, build sites and the
    soldier-level site, under `name` (Level<index> unless given). `shown`
    content starts shown; `hides` names what this content hides when it is
    shown."""
    tents, depots, tent_price, depot_price, grey, gold = level_plan(index)
    rng = random.Random(1000 + index)
    places = site_places(tents + depots)
    # Tent and depot sites alternate from the middle outwards.
    kinds = []
    t, d = tents, depots
    while t or d:
        if t:
            kinds.append("TentSite")
            t -= 1
        if d:
            kinds.append("DepotSite")
            d -= 1
    taken = places + [SOLDIER_SITE] + ZONES
    # The first level leads the way: a row of grey coins from the start to
    # the first tent site, as many as it costs.
    path = []
    if index == 0:
        (sx, sz), (tx, tz) = START, places[0]
        path = [(sx + (tx - sx) * t, sz + (tz - sz) * t) for t in [0.2 + 0.055 * k for k in range(tent_price)]]
    gold_spots = scatter(rng, gold, taken, path)
    grey_spots = path + scatter(rng, grey - len(path), taken, path + gold_spots)

    def coin_at(kind, x, z):
        return {"template": kind, "position": [round(x, 2), COIN_THICKNESS / 2, round(z, 2)], "active": False}

    coins = [coin_at("GrisCoin", x, z) for x, z in grey_spots] + [coin_at("GoldCoin", x, z) for x, z in gold_spots]
    sites = []
    counts = {"TentSite": 0, "DepotSite": 0}
    for kind, (x, z) in zip(kinds, places):
        price = tent_price if kind == "TentSite" else depot_price
        sites.append({"template": kind, "name": "%s%d" % (kind, counts[kind]), "position": [x, 0, z],
                      "overrides": {"Label/Price": {"Text": {"text": str(price)}}}})
        counts[kind] += 1
    name = name or "Level%d" % index
    comps = [{"type": "hidesonshow", "objects": list(hides)}] if hides else []
    return obj(name, components=comps, children=[
        obj("Coins", components=[{"type": "firsttags", "tr": "PlayerBase/Levels/%s/Coins" % name}], children=coins),
        obj("Sites", children=sites),
        {"template": "SoldierLevelSite", "position": [SOLDIER_SITE[0], 0, SOLDIER_SITE[1]]},
    ], **({} if shown else {"active": False}))


BEYOND = "PlayerBase/Levels/Beyond"


def levels():
    """The level content rides on the base, so that what a level has left
    (coins, unpaid sites) comes along when a front falls. Its positions are
    written in world terms of the base's starting place.

    The levels beyond the designed ones show no designed content; they play
    with `Beyond`, a copy of the last designed level's content that starts
    shown. Each designed level's content hides it when the level shows that
    content, so a designed level has exactly its own objects."""
    designed = [level(i, hides=[BEYOND]) for i in range(LEVELS)]
    return obj("Levels", [0, 0, -BASE_Z], children=designed + [level(LEVELS - 1, "Beyond", shown=True)])


# ===== The screen ===========================================================

def find_child(o, name):
    for c in o.get("children", []):
        if c.get("name") == name:
            return c
    raise SystemExit("make_economy: the canvas has no " + name)


def set_picture(o, sprite):
    for c in o["components"]:
        if c["type"] == "Image":
            c["sprite"] = sprite
            c["color"] = [1, 1, 1, 1]


def edit_canvas(o):
    """Pictures for the coin and flag counters, and a backing behind the
    level caption so the road does not run through it."""
    set_picture(find_child(find_child(o, "GrisPanel"), "Icon"), "sprites/coin_grey")
    set_picture(find_child(find_child(o, "GoldPanel"), "Icon"), "sprites/coin_gold")
    set_picture(find_child(find_child(o, "FlagPanel"), "FlagIcon"), "sprites/flag")
    kids = [c for c in o["children"] if c.get("name") != "LevelBacking"]
    at = next(i for i, c in enumerate(kids) if c.get("name") == "LevelText")
    kids.insert(at, obj("LevelBacking", components=[
        {"type": "RectTransform", "anchor_min": [0.5, 1], "anchor_max": [0.5, 1], "pivot": [0.5, 1],
         "anchored_position": [0, -22], "size_delta": [200, 52]},
        {"type": "Image", "sprite": "sprites/pill", "color": [0.05, 0.07, 0.12, 0.55], "raycast_target": False}]))
    o["children"] = kids
    return o


EDITED = {"Commander": edit_commander, "PlayerBase": edit_base, "Canvas": edit_canvas}
# Top-level objects that moved elsewhere and are dropped when found.
DROPPED = {"Levels"}

# One field added to the level controller in place (its other lines are
# other tools' layout): the reward buttons rest while a reward video shows.
REWARD_BUTTONS = '"rewardButtons": ["Canvas/RewardJButton", "Canvas/RewardYButton"]'


def patch_ui_manager(piece):
    if '"rewardButtons"' in piece:
        return piece
    key = '"type": "UiManager",'
    at = piece.index(key) + len(key)
    indent = piece[piece.rindex("\n", 0, at) + 1: piece.index(key)]
    return piece[:at] + "\n" + indent + REWARD_BUTTONS + "," + piece[at:]


def write_json(path, doc):
    with open(path, "w", encoding="utf-8") as f:
        f.write(fmt(doc, 0) + "\n")


def main():
    for name, m in MATERIALS.items():
        with open(os.path.join(ASSETS, "materials", name + ".json"), "w", encoding="utf-8") as f:
            f.write(json.dumps(m) + "\n")
    for name, t in TEMPLATES.items():
        write_json(os.path.join(ASSETS, "templates", name + ".json"), {"objects": [t]})

    with open(SCENE, encoding="utf-8") as f:
        text = f.read()
    elements = spans(text)
    body = []
    for start, end, o in elements:
        name = o.get("name")
        if name in DROPPED:
            continue
        piece = fmt(EDITED[name](o), 4) if name in EDITED else text[start:end]
        if name == "UiManager":
            piece = patch_ui_manager(piece)
        if name == "GameManager":
            piece = piece.replace('"Levels/Level', '"PlayerBase/Levels/Level')
        body.append(piece)
    out = text[: elements[0][0]] + ",\n    ".join(body) + text[elements[-1][1]:]
    json.loads(out)
    with open(SCENE, "w", encoding="utf-8") as f:
        f.write(out)


if __name__ == "__main__":
    main()
