#!/usr/bin/env python3
"""Writes the armies' data files: unit and projectile templates, enemy group
templates, the soldier animator, their materials and the Arena scene.

Run from anywhere: python3 tools/make_combat_assets/make_combat_assets.py
The output is the same on every run (no randomness), so the committed files
can be made again at any time. Standard library only.
"""

import copy
import json
import math
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2] / "assets"

# Physics layers (assets/settings/physics.json, docs/combat.md).
PLAYER, ARMY, ENEMY, TANK, ENEMY_TANK = "Player", "Army", "Enemy", "Tank", "EnemyTank"
PLAYER_SIDE = [PLAYER, ARMY, TANK]     # what the enemy sees and hits
ENEMY_SIDE = [ENEMY, ENEMY_TANK]       # what the player's units hit
LAYER_NUMBER = {"Player": 8, "Army": 9, "Enemy": 10, "Tank": 11, "EnemyTank": 14}

MATERIALS = {
    "army_blue": [0.18, 0.38, 0.86, 1],
    "army_blue_dark": [0.1, 0.2, 0.5, 1],
    "enemy_red": [0.82, 0.18, 0.14, 1],
    "enemy_red_dark": [0.45, 0.08, 0.06, 1],
    "gun_metal": [0.14, 0.14, 0.16, 1],
    "fallen_blue": [0.2, 0.26, 0.42, 1],
    "fallen_red": [0.42, 0.2, 0.18, 1],
    "tank_blue": [0.26, 0.42, 0.72, 1],
    "tank_red": [0.6, 0.22, 0.16, 1],
    "tank_track": [0.12, 0.12, 0.12, 1],
    "wreck": [0.16, 0.14, 0.13, 1],
    "arena_ground": [0.46, 0.6, 0.34, 1],
}
GLOWS = {
    "tracer_yellow": [1.0, 0.92, 0.35, 1],
    "tracer_white": [1.0, 1.0, 0.85, 1],
    "tracer_orange": [1.0, 0.55, 0.15, 1],
    "tracer_red": [1.0, 0.3, 0.2, 1],
    "muzzle_flash": [1.0, 0.85, 0.3, 1],
    "shell_glow_orange": [1.0, 0.6, 0.2, 0.75],
    "shell_glow_white": [1.0, 0.95, 0.8, 0.75],
    "shell_glow_red": [1.0, 0.25, 0.15, 0.75],
}


def mesh(name, shape, material, position=(0, 0, 0), scale=(1, 1, 1), rotation=None, children=None):
    o = {"name": name, "position": list(position), "scale": list(scale),
         "components": [{"type": "MeshRenderer", "mesh": shape, "material": "materials/" + material}]}
    if rotation:
        o["rotation"] = list(rotation)
    if children:
        o["children"] = children
    return o


def node(name, position=(0, 0, 0), children=None, components=None, active=True, rotation=None):
    o = {"name": name, "position": list(position)}
    if rotation:
        o["rotation"] = list(rotation)
    if not active:
        o["active"] = False
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def burst(count, color, speed, lifetime, size, gravity=9.8):
    return {"type": "ParticleBurst", "count": count, "color": color, "speed": speed,
            "lifetime": lifetime, "size": size, "gravity": gravity}


# ---------------------------------------------------------------- soldiers

def soldier_body(cloth, cloth_dark):
    """Child 0 of a soldier: the figure the animator moves."""
    leg = lambda side, x: node(side, (x, 0.8, 0), [mesh("Mesh", "cube", cloth_dark, (0, -0.38, 0), (0.18, 0.78, 0.2))])
    arm = lambda side, x: node(side, (x, 1.3, 0), [mesh("Mesh", "cube", cloth, (0, -0.25, 0.05), (0.14, 0.55, 0.14))])
    gun = node("Gun", (0.12, 1.12, 0.22), [
        mesh("Barrel", "cube", "gun_metal", (0, 0, 0.3), (0.09, 0.11, 0.7)),
        mesh("Flash", "sphere", "muzzle_flash", (0, 0, 0.72), (0, 0, 0)),
    ])
    return node("Body", components=[{"type": "Animator", "controller": "anim/soldier"}], children=[
        mesh("Torso", "cube", cloth, (0, 1.12, 0), (0.5, 0.62, 0.3)),
        mesh("Head", "sphere", "commander_skin", (0, 1.6, 0), (0.3, 0.3, 0.3)),
        mesh("Helmet", "sphere", cloth_dark, (0, 1.7, 0), (0.36, 0.2, 0.36)),
        leg("LeftLeg", -0.13), leg("RightLeg", 0.13),
        arm("LeftArm", -0.33), arm("RightArm", 0.33),
        gun,
    ])


def soldier_death(burst_color, fallen):
    """Children 1 and 2: the burst and the fallen body, both left behind for 2 s."""
    puff = node("Burst", (0, 1.0, 0), active=False, components=[
        burst(28, burst_color, 4.5, 0.9, 0.2), {"type": "destroymyobj"}])
    body = node("Fallen", active=False, components=[{"type": "destroymyobj"}], children=[
        mesh("Torso", "cube", fallen, (0, 0.15, 0.1), (0.5, 0.28, 0.62)),
        mesh("Legs", "cube", fallen, (0, 0.1, -0.55), (0.4, 0.2, 0.7)),
        mesh("Head", "sphere", "commander_skin", (0, 0.16, 0.62), (0.3, 0.3, 0.3)),
        mesh("Gun", "cube", "gun_metal", (0.45, 0.06, 0.2), (0.09, 0.1, 0.7), rotation=(0, 25, 0)),
    ])
    return [puff, body]


def soldier(name, behaviour, layer, cloth, cloth_dark, burst_color, fallen):
    return {
        "name": name, "layer": LAYER_NUMBER[layer],
        "components": [
            behaviour,
            {"type": "healthctr"},
            {"type": "NavMeshAgent", "speed": 3.5, "acceleration": 12, "angular_speed": 360,
             "radius": 0.4, "height": 1.8},
            {"type": "CapsuleCollider", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]},
            {"type": "ShadowBlob", "radius": 0.45},
        ],
        "children": [soldier_body(cloth, cloth_dark)] + soldier_death(burst_color, fallen),
    }


SOLDIER = soldier("Soldier", {"type": "armycontroller", "bullet": "Bullet", "lr": ENEMY_SIDE}, ARMY,
                  "army_blue", "army_blue_dark", [0.35, 0.55, 1.0, 1], "fallen_blue")
ENEMY_SOLDIER = soldier("EnemySoldier", {"type": "enemyarmy", "bullet": "EnemyBullet", "lr": PLAYER_SIDE},
                        ENEMY, "enemy_red", "enemy_red_dark", [1.0, 0.3, 0.2, 1], "fallen_red")


def walk(length, swing):
    h = length / 2
    return [
        {"path": "LeftLeg", "rotation": [[0, swing, 0, 0], [h, -swing, 0, 0], [length, swing, 0, 0]]},
        {"path": "RightLeg", "rotation": [[0, -swing, 0, 0], [h, swing, 0, 0], [length, -swing, 0, 0]]},
        {"path": "Torso", "position": [[0, 0, 1.12, 0], [h / 2, 0, 1.17, 0], [h, 0, 1.12, 0],
                                       [1.5 * h, 0, 1.17, 0], [length, 0, 1.12, 0]]},
    ]


def still():
    return [
        {"path": "LeftLeg", "rotation": [[0, 0, 0, 0]]},
        {"path": "RightLeg", "rotation": [[0, 0, 0, 0]]},
        {"path": "Torso", "position": [[0, 0, 1.12, 0]]},
    ]


def gun_lowered():
    return [
        {"path": "Gun", "rotation": [[0, 35, 0, 0]], "position": [[0, 0.12, 1.05, 0.2]]},
        {"path": "RightArm", "rotation": [[0, 20, 0, 0]]},
        {"path": "LeftArm", "rotation": [[0, 20, 0, 0]]},
        {"path": "Gun/Flash", "scale": [[0, 0, 0, 0]]},
    ]


def gun_firing(period):
    # Aimed level; each shot kicks the gun back and lights the flash.
    return [
        {"path": "Gun", "rotation": [[0, 0, 0, 0]],
         "position": [[0, 0.12, 1.12, 0.22], [0.04, 0.12, 1.12, 0.1], [0.14, 0.12, 1.12, 0.22],
                      [period, 0.12, 1.12, 0.22]]},
        {"path": "RightArm", "rotation": [[0, -70, 0, 0]]},
        {"path": "LeftArm", "rotation": [[0, -80, 0, 0]]},
        {"path": "Gun/Flash", "scale": [[0, 0.45, 0.45, 0.7], [0.07, 0.3, 0.3, 0.4], [0.08, 0, 0, 0],
                                        [period, 0, 0, 0]]},
    ]


SOLDIER_ANIM = {
    "default": "idle",
    "states": {
        "idle": {"loop": True, "length": 2, "tracks": still() + gun_lowered() + [
            {"path": "Torso", "position": [[0, 0, 1.12, 0], [1, 0, 1.14, 0], [2, 0, 1.12, 0]]}]},
        "run": {"loop": True, "length": 0.5, "tracks": walk(0.5, 40) + gun_lowered()},
        "fire": {"loop": True, "length": 0.25, "tracks": still() + gun_firing(0.25)},
        "firerun": {"loop": True, "length": 0.5, "tracks": walk(0.5, 40) + gun_firing(0.25)[:3] + [
            {"path": "Gun/Flash", "scale": [[0, 0.45, 0.45, 0.7], [0.07, 0.3, 0.3, 0.4], [0.08, 0, 0, 0],
                                            [0.25, 0.45, 0.45, 0.7], [0.32, 0.3, 0.3, 0.4],
                                            [0.33, 0, 0, 0], [0.5, 0, 0, 0]]}]},
    },
}
# firerun's gun kick runs over half a step cycle: stretch its keys to the 0.5 s loop.
SOLDIER_ANIM["states"]["firerun"]["tracks"][3]["position"] = [
    [0, 0.12, 1.12, 0.22], [0.04, 0.12, 1.12, 0.1], [0.14, 0.12, 1.12, 0.22],
    [0.25, 0.12, 1.12, 0.22], [0.29, 0.12, 1.12, 0.1], [0.39, 0.12, 1.12, 0.22], [0.5, 0.12, 1.12, 0.22]]


# ------------------------------------------------------------------- tanks

def tank_body(paint):
    return node("Body", children=[
        mesh("Hull", "cube", paint, (0, 0.5, 0), (1.7, 0.6, 2.5)),
        mesh("LeftTrack", "cube", "tank_track", (-0.95, 0.3, 0), (0.36, 0.6, 2.7)),
        mesh("RightTrack", "cube", "tank_track", (0.95, 0.3, 0), (0.36, 0.6, 2.7)),
        node("Turret", (0, 1.0, -0.15), children=[
            mesh("Dome", "cube", paint, (0, 0, 0), (1.1, 0.45, 1.2)),
            mesh("Barrel", "cylinder", "gun_metal", (0, 0.02, 1.25), (0.18, 0.65, 0.18), rotation=(90, 0, 0)),
            node("Muzzle", (0, 0.02, 1.95)),
        ]),
    ])


def tank_death(wreck_tilt):
    blast = node("Burst", (0, 1.0, 0), active=False, components=[
        burst(44, [1.0, 0.55, 0.15, 1], 7, 1.1, 0.35), {"type": "destroymyobj"}], children=[
        node("Smoke", (0, 0.4, 0), components=[burst(24, [0.25, 0.24, 0.22, 1], 2.5, 1.8, 0.5, gravity=-1.5)])])
    wreck = node("Wreck", active=False, components=[{"type": "destroymyobj"}], children=[
        mesh("Hull", "cube", "wreck", (0, 0.35, 0), (1.7, 0.5, 2.5)),
        mesh("LeftTrack", "cube", "tank_track", (-0.95, 0.25, 0), (0.36, 0.5, 2.7)),
        mesh("RightTrack", "cube", "tank_track", (0.95, 0.25, 0.1), (0.36, 0.5, 2.5), rotation=(0, 8, 0)),
        mesh("Turret", "cube", "wreck", (0.5, 0.35, -0.6), (1.1, 0.45, 1.2), rotation=(12, wreck_tilt, 25)),
        mesh("Barrel", "cylinder", "gun_metal", (1.3, 0.25, 0.2), (0.18, 0.6, 0.18), rotation=(90, 40, 0)),
    ])
    return [blast, wreck]


def tank(name, behaviour, layer, paint, extra, tilt):
    return {
        "name": name, "layer": LAYER_NUMBER[layer],
        "components": [behaviour, {"type": "healthctr"}] + extra + [
            {"type": "BoxCollider", "size": [1.9, 1.3, 2.7], "center": [0, 0.65, 0]},
            {"type": "ShadowBlob", "radius": 1.5},
        ],
        "children": [tank_body(paint)] + tank_death(tilt),
    }


TANK_ = tank("Tank", {"type": "tankctr", "bullet": "Shell", "lr": ENEMY_SIDE, "pos": "Tank/Body/Turret/Muzzle"},
             TANK, "tank_blue",
             [{"type": "NavMeshAgent", "speed": 3, "acceleration": 6, "angular_speed": 180, "radius": 1.1,
               "height": 2}], 35)
ENEMY_TANK_ = tank("EnemyTank", {"type": "tankenem", "standby": True, "bullet": "EnemyShell", "lr": PLAYER_SIDE},
                   ENEMY_TANK, "tank_red", [], -30)


# ------------------------------------------------------------- projectiles

def bullet(name, layer, enemy, glows):
    return {"name": name, "components": [{"type": "bulletctr", "layer": layer, "enemarmy": enemy}],
            "children": [mesh("Tracer" + str(i), "cube", g, (0, 0, 0), (0.13, 0.13, 0.9))
                         for i, g in enumerate(glows)]}


def shell(name, behaviour, layer, glows, blast_color):
    impact = node("Impact", active=False, components=[
        burst(30, blast_color, 5.5, 0.8, 0.3), {"type": "destroymyobj"}], children=[
        node("Smoke", components=[burst(14, [0.3, 0.28, 0.25, 1], 2, 1.4, 0.45, gravity=-1)])])
    slug = mesh("Slug", "sphere", "gun_metal", scale=(0.28, 0.28, 0.28))
    variants = [mesh("Glow" + str(i), "sphere", g, scale=(0.5, 0.5, 0.5)) for i, g in enumerate(glows)]
    for v in variants:
        v["active"] = False
    return {"name": name, "components": [{"type": behaviour, "layer": layer}],
            "children": [slug, impact] + variants}


BULLET = bullet("Bullet", ENEMY_SIDE, False, ["tracer_yellow", "tracer_white"])
ENEMY_BULLET = bullet("EnemyBullet", PLAYER_SIDE, True, ["tracer_orange", "tracer_red"])
SHELL = shell("Shell", "bullettank", ENEMY_SIDE, ["shell_glow_orange", "shell_glow_white"], [1.0, 0.6, 0.2, 1])
ENEMY_SHELL = shell("EnemyShell", "bullettankenem", PLAYER_SIDE, ["shell_glow_red", "shell_glow_orange"],
                    [1.0, 0.35, 0.15, 1])
ENEMY_SHELL["components"][0]["enemarmy"] = True


# ------------------------------------------------------------ enemy groups

def rename(tree, name):
    t = copy.deepcopy(tree)
    t["name"] = name
    return t


def group(name, soldiers, tanks=()):
    """An enemy group: child 0 holds the standing points, the soldiers follow.

    The group's front is its local -x side (soldiers at rest face local -90
    degrees). Points stand in columns of five, 1.8 m apart; each soldier
    starts 1.5 m behind its point so that it walks there and rests.
    """
    points, units = [], []
    for i in range(soldiers):
        row, col = divmod(i, 5)
        in_row = min(5, soldiers - row * 5)
        x = -1.5 + row * 1.8
        z = (col - (in_row - 1) / 2) * 1.8
        points.append(node("Point" + str(i), (x, 0, z)))
        s = rename(ENEMY_SOLDIER, "EnemySoldier" + str(i))
        s["position"] = [round(x + 1.5, 3), 0, round(z, 3)]
        units.append(s)
    for j, (tx, tz) in enumerate(tanks):
        t = rename(ENEMY_TANK_, "EnemyTank" + str(j))
        t["position"] = [tx, 0, tz]
        units.append(t)
    return {"name": name, "tag": "enemzone", "components": [{"type": "enemplacectr"}], "children": [node("Points", children=points)] + units}


GROUPS = {
    "EnemyGroup3": group("EnemyGroup3", 3),
    "EnemyGroup6": group("EnemyGroup6", 6),
    "EnemyGroup10": group("EnemyGroup10", 10),
    "EnemyGroupTank": group("EnemyGroupTank", 4, [(2.5, 0)]),
}


# ------------------------------------------------------------------- arena

def place(tree, name, position, rotation=None, **fields):
    t = rename(tree, name)
    t["position"] = list(position)
    if rotation:
        t["rotation"] = list(rotation)
    for k, v in fields.items():
        t["components"][0][k] = v
    return t


def arena():
    objects = [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 44, -34], "rotation": [58, 0, 0],
         "components": [{"type": "Camera", "field_of_view": 55, "clear_color": [0.55, 0.75, 0.93, 1]}]},
        {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light", "intensity": 0.85}]},
        {"name": "Ground", "position": [0, -0.5, 0], "scale": [40, 1, 70],
         "components": [{"type": "MeshRenderer", "mesh": "cube", "material": "materials/arena_ground"},
                        {"type": "NavWalkable", "size": [1, 1, 1]}]},
        {"name": "GameManager", "components": [{"type": "gamemanager", "developerKeys": False}]},
        {"name": "UiManager", "components": [{"type": "UiManager", "buttonfight": "Canvas/FightButton"}]},
    ]
    # The formation: 40 slots, 8 to a row 2.5 m apart, in front of where the soldiers come in.
    slots = []
    for i in range(40):
        row, col = divmod(i, 8)
        slots.append(node("Slot" + str(i), ((col - 3.5) * 2.5, 0, -14 - row * 2.5), active=False, children=[
            mesh("Marker", "cylinder", "slot_marker", (0, 0.01, 0), (0.5, 0.01, 0.5))]))
    objects.append(node("Formation", components=[{"type": "dotmanager"}], children=slots))
    for i in range(14):
        objects.append(place(SOLDIER, "Soldier" + str(i), ((i % 4 - 1.5) * 1.5, 0, -28 - (i // 4) * 1.2),
                             armypos=i))
    for j, x in enumerate((-5, 5)):
        objects.append(place(TANK_, "Tank" + str(j), (x, 0, -30), v=[x, 0, -22],
                             pos="Tank%d/Body/Turret/Muzzle" % j))
    # Enemy fronts face the player (-z): the groups are turned -90 degrees.
    for name, key, pos in (("GroupWest", "EnemyGroup3", (-8, 0, 4)), ("GroupCentre", "EnemyGroup6", (0, 0, 8)),
                           ("GroupEast", "EnemyGroupTank", (8, 0, 12)), ("GroupRear", "EnemyGroup10", (0, 0, 20))):
        objects.append(place(GROUPS[key], name, pos, rotation=(0, -90, 0)))
    objects.append(fight_canvas())
    return {"objects": objects}


def fight_canvas():
    rect = lambda **k: dict({"type": "RectTransform", "pivot": [0.5, 0.5], "anchored_position": [0, 0]}, **k)
    return {"name": "Canvas", "components": [
        {"type": "Canvas"},
        {"type": "CanvasScaler", "ui_scale_mode": "ScaleWithScreenSize", "reference_resolution": [540, 960],
         "match_width_or_height": 0.5}],
        "children": [{
            "name": "FightButton",
            "components": [
                rect(anchor_min=[0.5, 0.9], anchor_max=[0.5, 0.9], size_delta=[220, 84]),
                {"type": "Image", "color": [0.85, 0.18, 0.15, 1]},
                {"type": "Button", "onClick": [{"target": "UiManager", "component": "UiManager",
                                                "method": "fightstart"}]}],
            "children": [{"name": "Label", "components": [
                rect(anchor_min=[0, 0], anchor_max=[1, 1], size_delta=[0, 0]),
                {"type": "Text", "text": "出击", "font_size": 40, "color": [1, 1, 1, 1],
                 "alignment": "MiddleCenter", "wrap": False}]}],
        }]}


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")


def main():
    for name, color in MATERIALS.items():
        write(ROOT / "materials" / (name + ".json"), {"color": color})
    for name, color in GLOWS.items():
        write(ROOT / "materials" / (name + ".json"), {"color": color, "unlit": True})
    write(ROOT / "anim" / "soldier.json", SOLDIER_ANIM)
    for tree in (SOLDIER, ENEMY_SOLDIER, TANK_, ENEMY_TANK_, BULLET, ENEMY_BULLET, SHELL, ENEMY_SHELL):
        write(ROOT / "templates" / (tree["name"] + ".json"), {"objects": [tree]})
    for name, tree in GROUPS.items():
        write(ROOT / "templates" / (name + ".json"), {"objects": [tree]})
    write(ROOT / "scenes" / "Arena.json", arena())


if __name__ == "__main__":
    main()
