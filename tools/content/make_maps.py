#!/usr/bin/env python3
"""Writes the map scenes under content/Scenes. Every map shares the road, the player's car, the
traffic generator and the run's screens; the maps differ in their designer values. Run it again
after changing it; the output is committed."""

import json
import pathlib

from make_templates import CORNER_OFFSET, CORNER_SIZE, placed
from map_looks import TILE_LENGTH, THEMES, dressed, roadside_tile_object, shape, themed_tile

CONTENT = pathlib.Path(__file__).resolve().parents[2] / "content"
SCENES = CONTENT / "Scenes"

SCREEN_W, SCREEN_H = 1080, 1920
# Every control is at least this tall in reference pixels (48 CSS pixels on the narrowest phone,
# where a reference pixel is a third of one), and neighbours stay this far apart (10 there).
CONTROL_HEIGHT = 144
CONTROL_GAP = 30


def widget(kind, name, anchor, size, offset=(0, 0), active=True, children=None, **fields):
    b = {"type": kind, "anchor": list(anchor), "size": list(size), "offset": list(offset)}
    b.update(fields)
    o = {"name": name, "layer": "UI", "behaviours": [b]}
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    return o


def call(target, type_name, method, argument=None):
    c = {"target": target, "type": type_name, "method": method}
    if argument is not None:
        c["argument"] = argument
    return c


def button(name, anchor, label, calls, size=(420, 140), **extra):
    return widget("Button", name, anchor, size, label=label, calls=calls, **extra)


def text(name, anchor, content, size=(900, 120), font=64, color="#ffffff", offset=(0, 0)):
    return widget("Text", name, anchor, size, offset=offset, text=content, fontSize=font,
                  color=color, raycastTarget=False)


def centred_text(name, y, content, size=(900, 120), font=64, color="#ffffff"):
    return placed(text(name, (0.5, 0.5), content, size=size, font=font, color=color), (0, y))


def stacked_buttons(entries, top, width=560):
    """Buttons one under the other from `top` down, a control's height and a gap apart; the same
    in portrait and landscape, where the screen is the reference's width tall."""
    step = CONTROL_HEIGHT + CONTROL_GAP
    return [placed(button(name, (0.5, 0.5), label, calls, size=(width, CONTROL_HEIGHT), **extra),
                   (0, top - i * step))
            for i, (name, label, calls, extra) in enumerate(entries)]


END_STAT_LINES = [("Reached", 330, 52, "#ffffff"), ("Best", 262, 48, "#c8d2e6"),
                  ("Stats", 194, 44, "#c8d2e6")]


def end_screen(name, title, buttons, color):
    """An end of the run: its title, what the run reached (filled in by the run's report) and
    its buttons."""
    stats = [centred_text(line, y, "", size=(940, 64), font=font, color=colour)
             for line, y, font, colour in END_STAT_LINES]
    return widget("Image", name, (0.5, 0.5), (SCREEN_W, SCREEN_H), active=False,
                  color=color, order=10, stretch=True,
                  children=[centred_text("Title", 450, title, size=(1000, 130), font=96)] + stats +
                  stacked_buttons(buttons, 40))


def pause_screen():
    pm = "PauseMenu"
    entries = [(name, label, [call(pm, pm, method)], {}) for name, label, method in [
        ("ResumeButton", "Resume", "Resume"), ("RestartButton", "Restart", "Restart"),
        ("SettingsButton", "Settings", "OpenSettings"), ("MenuButton", "Main menu", "OpenMainMenu")]]
    return widget("Image", "PauseScreen", (0.5, 0.5), (SCREEN_W, SCREEN_H), active=False,
                  color="#000000b0", order=15, stretch=True, children=[
                      centred_text("Title", 400, "Paused", size=(900, 140), font=110),
                  ] + stacked_buttons(entries, 200, width=520))


def thumb(kind, name, corner, size, portrait, landscape, **fields):
    """A thumb control anchored to a bottom corner: `portrait` and `landscape` are its offsets
    from that corner."""
    w = widget(kind, name, corner, size, offset=portrait, **fields)
    w["behaviours"][0]["landscapeAnchor"] = list(corner)
    w["behaviours"][0]["landscapeOffset"] = list(landscape)
    return w


# Where Fire stands, from the bottom right corner; its rocket is drawn around it.
FIRE_PORTRAIT = (-170, 280)
FIRE_LANDSCAPE = (-190, 300)


def fire_button():
    """Fire, grey until a weapon is mounted, with a drawn rocket over its label that takes its
    colours while armed and the rockets left under it."""
    def part(kind_name, dx, dy, size, color, **extra):
        return thumb("Image", kind_name, (1, 0), size,
                     (FIRE_PORTRAIT[0] + dx, FIRE_PORTRAIT[1] + dy),
                     (FIRE_LANDSCAPE[0] + dx, FIRE_LANDSCAPE[1] + dy),
                     color=color, raycastTarget=False, **extra)
    rocket = [
        part("FireIcon", -4, 62, (74, 30), "#808080"),
        part("RocketNose", 34, 62, (30, 30), "#f2f2f2", form="Disc"),
        part("RocketFinTop", -34, 76, (18, 16), "#3a3a3a"),
        part("RocketFinBottom", -34, 48, (18, 16), "#3a3a3a"),
        part("RocketFlame", -52, 62, (26, 26), "#ffb347", form="Disc"),
    ]
    count = thumb("Text", "RocketCount", (1, 0), (200, 56),
                  (FIRE_PORTRAIT[0], FIRE_PORTRAIT[1] - 70),
                  (FIRE_LANDSCAPE[0], FIRE_LANDSCAPE[1] - 70),
                  text="", fontSize=44, color="#ffffff", raycastTarget=False)
    return thumb("Button", "FireButton", (1, 0), (220, 220), FIRE_PORTRAIT, FIRE_LANDSCAPE,
                 interactable=False, label="Fire", color="#404040",
                 children=rocket + [count])


FIRE_PARTS = ["FireIcon", "RocketNose", "RocketFinTop", "RocketFinBottom", "RocketFlame",
              "RocketCount"]
LEVEL_PIPS = 11


def hud():
    """The run's display at the top, over the sky: the lives as three segments, the eleven levels
    as pips, and the car's number inside the slow-time ring. On a landscape screen it keeps to
    the upper left, off the road."""
    def item(kind, name, x, y, size, **fields):
        w = widget(kind, name, (0.5, 1), size, offset=(x, y), raycastTarget=False, **fields)
        w["behaviours"][0]["landscapeAnchor"] = [0, 1]
        w["behaviours"][0]["landscapeOffset"] = [x + 560, y]
        return w
    lives = [item("Image", f"Life{i + 1}", (i - 1) * 150, -84, (130, 40), color="#e8553f")
             for i in range(3)]
    pips = [item("Image", f"Pip{i + 1}", (i - 5) * 48, -156, (38, 38), color="#ffffff40",
                 form="Disc") for i in range(LEVEL_PIPS)]
    return widget("Image", "Hud", (0.5, 1), (0, 0), raycastTarget=False, children=[
        # The run fills this with the lives left; the segments show them.
        item("Image", "LivesBar", 0, -84, (450, 40), color="#00000000", fillAmount=1.0),
        *lives,
        item("Image", "BrokenLife", 150, -84, (130, 40), color="#e8553f", active=False),
        *pips,
        item("Image", "SlowTimeRing", 0, -270, (176, 176), color="#7fe0ff", form="Ring",
             active=False),
        item("Text", "Level", 0, -270, (230, 110), text="2", fontSize=84, color="#ffffff"),
    ])


def hud_behaviour():
    hud_path = "Canvas/Hud"
    fire = "Canvas/FireButton"
    return {"name": "Hud", "behaviours": [
        {"type": "RunHud", "level": f"{hud_path}/Level",
         "pips": [f"{hud_path}/Pip{i + 1}" for i in range(LEVEL_PIPS)],
         "lives": [f"{hud_path}/Life{i + 1}" for i in range(3)],
         "brokenLife": f"{hud_path}/BrokenLife", "slowTimeRing": f"{hud_path}/SlowTimeRing",
         "rockets": f"{fire}/RocketCount",
         "rocketIcon": [f"{fire}/{n}" for n in FIRE_PARTS[1:-1]]},
        {"type": "RunReport",
         "screens": [f"Canvas/{n}" for n in END_SCREENS],
         "reached": [f"Canvas/{n}/Reached" for n in END_SCREENS],
         "best": [f"Canvas/{n}/Best" for n in END_SCREENS],
         "stats": [f"Canvas/{n}/Stats" for n in END_SCREENS]},
        # Left-handed: the joystick and Fire (with its rocket) change sides.
        {"type": "Handedness",
         "mirrored": ["Canvas/Joystick", fire] + [f"{fire}/{n}" for n in FIRE_PARTS]},
    ]}


END_SCREENS = ["GameOverScreen", "MissionAccomplishedScreen", "GamePassedScreen"]


def canvas():
    gm = "GameManager"
    end = lambda name, label, method, **extra: (name, label, [call(gm, gm, method)], extra)
    restart = end("RestartButton", "Restart", "RestartMap")
    menu = end("MenuButton", "Main menu", "OpenMainMenu")
    return {
        "name": "Canvas", "layer": "UI",
        "children": [
            # Anchored to the bottom corners: in portrait they sit under the player's car where
            # the thumbs are, and a wide screen keeps them beside the road.
            thumb("FollowerJoystick", "Joystick", (0, 0), (640, 520), (324, 280), (300, 300),
                  landscapeSize=[560, 520], handleRange=120, deadZone=0.05, handler="Player"),
            fire_button(),
            hud(),
            end_screen("GameOverScreen", "Game over", [
                end("ContinueButton", "Continue (watch an ad)", "ShowRewardedAd", active=False),
                restart, menu,
            ], "#000000"),
            end_screen("MissionAccomplishedScreen", "Map complete!", [
                end("NextButton", "Next map", "StartNextMap"),
                restart, menu,
            ], "#0b2a12e0"),
            end_screen("GamePassedScreen", "You beat every map!", [restart, menu], "#2a220be0"),
            button("PauseButton", (0, 1), "Pause", [], size=CORNER_SIZE, offset=CORNER_OFFSET),
            pause_screen(),
            widget("Image", "LoadingScreen", (0.5, 0.5), (SCREEN_W, SCREEN_H), active=False,
                   color="#000000", order=20, stretch=True,
                   children=[text("Loading", (0.5, 0.5), "Loading...")]),
        ],
    }


def player():
    tweens = [
        {"id": "upgrade", "kind": "PunchScale", "amount": [0.35, 0.35, 0.35], "duration": 0.5,
         "vibrato": 5},
        {"id": "crash", "kind": "PunchRotation", "amount": [0, 14, 0], "duration": 0.5,
         "vibrato": 8},
        {"id": "skid", "kind": "PunchRotation", "amount": [0, 30, 0], "duration": 3.0,
         "vibrato": 6},
        {"id": "spikeCollisionRight", "kind": "PunchRotation", "amount": [0, 0, -6],
         "duration": 0.6, "vibrato": 10},
        {"id": "spikeCollisionLeft", "kind": "PunchRotation", "amount": [0, 0, 6],
         "duration": 0.6, "vibrato": 10},
    ]
    # A burst of hot sparks at the wheel that touched the spikes: a bright core and pieces
    # thrown back and out.
    spark = lambda name, x: {
        "name": name, "position": [x, 0.5, 1.3], "active": False,
        "behaviours": [shape("Sphere", [0.8, 0.6, 0.8], "#ffe14d")],
        "children": [{"name": f"Spark{i + 1}", "position": p,
                      "behaviours": [shape("Sphere", [s, s, s], c)]}
                     for i, (p, s, c) in enumerate([
                         ([0, 0.4, -0.6], 0.45, "#ff8c1a"),
                         ([0.45 if x > 0 else -0.45, 0.3, -0.3], 0.4, "#fff6c8"),
                         ([0, 0.75, -1.1], 0.3, "#ffb347"),
                         ([0.7 if x > 0 else -0.7, 0.6, -0.9], 0.28, "#ffe14d")])]}
    # Smoke that grows with the damage: a grey puff, a dark cloud, then fire.
    smoke = lambda name, pos, puffs: {
        "name": name, "position": pos, "active": False,
        "behaviours": [shape("Sphere", puffs[0][1], puffs[0][2])],
        "children": [{"name": f"Puff{i + 1}", "position": p,
                      "behaviours": [shape("Sphere", size, colour)]}
                     for i, (p, size, colour) in enumerate(puffs[1:])]}
    confetti = [{"name": f"Piece{i + 1}",
                 "position": [(-3 + (i * 37) % 7), 3 + (i * 13) % 4, -2 + (i * 29) % 5],
                 "behaviours": [shape("Box", [0.3, 0.05, 0.2],
                                      ["#f5d547", "#e84393", "#2fb8d9", "#2ecc71"][i % 4])]}
                for i in range(16)]
    return {
        "name": "Player", "tag": "Player", "layer": "Player", "position": [0, 0.5, 0],
        "behaviours": [
            {"type": "PlayerController", "inputManager": "TouchInput",
             "weaponSocket": "Player/WeaponSocket", "projectileMount": "Player/ProjectileMount",
             "destructionEffect01": "Player/Damage1", "destructionEffect02": "Player/Damage2",
             "destructionEffect03": "Player/Damage3", "confetiRain": "Player/Confetti",
             "joystick": "Canvas/Joystick", "leftSphere": "Left Sphere",
             "rightSphere": "Right Sphere"},
            {"type": "JoystickInputManager"},
            {"type": "TweenAnimator", "tweens": tweens},
            {"type": "BoxCollider", "size": [1.9, 1.2, 3.9], "center": [0, 0.6, 0]},
        ],
        "children": [
            {"template": "Prefabs/Player/PlayerCar"},
            {"name": "SafeAura", "active": False,
             "behaviours": [shape("Sphere", [3.4, 2.6, 5.4], "#7fe0ff66", center=[0, 0.7, 0])]},
            spark("SparksR", 1.1),
            spark("SparksL", -1.1),
            smoke("Damage1", [0.4, 1.5, 1.3], [([0, 0, 0], [1.0, 0.9, 1.0], "#7a7a7a"),
                                               ([-0.3, 0.6, -0.4], [0.7, 0.7, 0.7], "#9a9a9a")]),
            smoke("Damage2", [-0.4, 1.8, 1.0], [([0, 0, 0], [1.4, 1.2, 1.4], "#3a3a3a"),
                                                ([0.4, 0.8, -0.5], [1.0, 1.0, 1.0], "#555555"),
                                                ([-0.2, 1.5, -1.0], [0.7, 0.7, 0.7], "#6a6a6a")]),
            smoke("Damage3", [0, 1.2, 1.6], [([0, 0, 0], [1.1, 0.9, 1.1], "#ff6a1a"),
                                             ([0, 0.5, 0.1], [0.6, 0.8, 0.6], "#ffd23f")]),
            {"name": "Confetti", "active": False, "children": confetti},
            {"name": "WeaponSocket", "position": [0, 1.7, -0.4]},
            {"name": "ProjectileMount", "position": [0, 1.0, 2.9]},
        ],
    }


# The traffic's lanes: their centres run from -OUTER_LANE_X to OUTER_LANE_X, the generator's grid
# between "Left Sphere" and "Right Sphere", and the player's car steers no further out.
LANES = 6
OUTER_LANE_X = 10
LANE_WIDTH = 2 * OUTER_LANE_X / (LANES - 1)
ROAD_HALF_WIDTH = OUTER_LANE_X + LANE_WIDTH / 2


def lane_edges():
    """The x of the lines between two lanes, where the dashes are painted."""
    return [round(-ROAD_HALF_WIDTH + LANE_WIDTH * k, 6) for k in range(1, LANES)]


def road():
    dashes = [{"name": f"Lane{lane}Dash{d}", "position": [x, 0.06, -20 + d * 12],
               "behaviours": [shape("Box", [0.25, 0.02, 5], "#d8d8d8")]}
              for lane, x in enumerate(lane_edges()) for d in range(18)]
    # Past the edge lines a gravel shoulder meets the verge: no lane, and the car never gets there.
    shoulder = 15 - ROAD_HALF_WIDTH
    return {
        # Its top is at the height the cars' wheels stand at (their spawn height).
        "name": "Road", "position": [0, 0.45, 80],
        "behaviours": [shape("Box", [2 * ROAD_HALF_WIDTH, 0.1, 240], "#3a3a40")],
        "children": [
            {"name": "EdgeLeft", "position": [-ROAD_HALF_WIDTH + 0.2, 0.06, 0],
             "behaviours": [shape("Box", [0.4, 0.02, 240], "#f2f2f2")]},
            {"name": "EdgeRight", "position": [ROAD_HALF_WIDTH - 0.2, 0.06, 0],
             "behaviours": [shape("Box", [0.4, 0.02, 240], "#f2f2f2")]},
            {"name": "ShoulderLeft", "position": [-ROAD_HALF_WIDTH - shoulder / 2, -0.01, 0],
             "behaviours": [shape("Box", [shoulder, 0.1, 240], "#6b6358")]},
            {"name": "ShoulderRight", "position": [ROAD_HALF_WIDTH + shoulder / 2, -0.01, 0],
             "behaviours": [shape("Box", [shoulder, 0.1, 240], "#6b6358")]},
        ] + [dict(d, position=[d["position"][0], 0.06, d["position"][2] - 80]) for d in dashes],
    }


TILES = 7
RECYCLE_Z = -70.0


def roadside_tile(index, z):
    """A stretch of roadside on both sides of the road: verge, trees, houses and lamp posts. The
    verge runs a few units past the tile's own length at each end, so tiles that drift by a unit
    or two against each other still join without a gap."""
    parts = []
    for side in (-1, 1):
        parts.append({"name": f"Verge{'L' if side < 0 else 'R'}", "position": [side * 26, -0.06, 0],
                      "behaviours": [shape("Box", [22, 0.1, TILE_LENGTH + 4],
                                           "#4f8a3a" if index % 2 == 0 else "#55923e")]})
        for k in range(3):
            x = side * (18 + ((index * 7 + k * 5) % 9))
            zz = -15 + k * 14 + (index * 3) % 5
            parts.append({"name": f"Tree{side}{k}", "position": [x, 0, zz], "children": [
                {"name": "Trunk", "position": [0, 1.2, 0],
                 "behaviours": [shape("Cylinder", [0.5, 2.4, 0.5], "#6b4423")]},
                {"name": "Crown", "position": [0, 3.4, 0],
                 "behaviours": [shape("Sphere", [2.6, 2.8, 2.6], "#2e7d32")]}]})
        if (index + (side > 0)) % 3 == 0:
            parts.append({"name": f"House{side}", "position": [side * 30, 2.5, 4],
                          "behaviours": [shape("Box", [8, 5, 10], "#c9b79c")],
                          "children": [{"name": "Roof", "position": [0, 3.4, 0],
                                        "behaviours": [shape("Wedge", [9, 1.8, 11], "#8e3b2f")]}]})
        parts.append({"name": f"Lamp{side}", "position": [side * 16.5, 0, 0], "children": [
            {"name": "Post", "position": [0, 2.5, 0],
             "behaviours": [shape("Cylinder", [0.2, 5, 0.2], "#7a7a7a")]},
            {"name": "Light", "position": [-side * 0.8, 5, 0],
             "behaviours": [shape("Box", [1.6, 0.2, 0.4], "#fff6c8")]}]})
    return roadside_tile_object(index, z, parts)


def roadside(theme=None):
    # The tiles touch end to end from the recycling volume forwards; a tile that reaches it
    # jumps back to the marker, right behind the last tile.
    # A tile is sent back within a unit of touching the volume (it moves at most a unit a frame),
    # so the marker stands a unit short of the chain's far end: tiles overlap, never gap.
    trigger_far_edge = RECYCLE_Z + 0.5
    first_center = trigger_far_edge + 0.5 + TILE_LENGTH / 2
    start_z = trigger_far_edge + TILE_LENGTH * TILES - 1.0
    tiles = [themed_tile(i, first_center + i * TILE_LENGTH, theme) if theme else
             roadside_tile(i, first_center + i * TILE_LENGTH) for i in range(TILES)]
    return {
        "name": "Roadside",
        "behaviours": [{"type": "EnvGenerator"}],
        "children": [{"name": "StartPosition", "position": [0, 0, start_z]}] + tiles,
    }


def generator(values):
    g = {
        "type": "CarsGenerator",
        "laneNumber": 6, "lineNumber": 6, "xMaxOffset": 0.6, "zOffset": 4, "spawnHeight": 0.5,
        "carTemplate": "Prefabs/Cars/Car2", "carSpeed": 8, "carLevelRange": 4,
        # One slot in ten is a target slot: a level takes a while to find its merge.
        "generationMethod": "control4Levels", "generateForwardLevels": True,
        "targetCarRate": 10, "baseCarPercent": 0.5, "poolCheckRate": 1, "poolCapacity": 30,
        "obstacleCount": 12, "obstacleProbability": 35,
        "obstacles": ["Prefabs/Obstacles/Barrier", "Prefabs/Obstacles/Oil",
                      "Prefabs/Obstacles/Spikes"],
        "weaponCount": 6, "weaponProbability": 25, "weaponBoxes": ["Prefabs/Perks/WeaponBox"],
        "perksCount": 6, "perkProbability": 20, "perks": ["Prefabs/Perks/SlowTime"],
    }
    g.update(values.get("generator", {}))
    return {
        "name": "CarGenerator",
        "behaviours": [g],
        "children": [
            {"name": "Matrix1Collider", "layer": "Block",
             "behaviours": [{"type": "BoxCollider"}, {"type": "MatrixCollision"}]},
            {"name": "Matrix2Collider", "layer": "Block",
             "behaviours": [{"type": "BoxCollider"}, {"type": "MatrixCollision"}]},
        ],
    }


def managers():
    """The application's managers come from the first scene; a map started on its own makes them."""
    return {"name": "PersistentManagers",
            "behaviours": [{"type": "PersistentManagers", "managers": "Prefabs/Shell/Managers"}]}


# The outer edge of the traffic's lanes; the camera keeps it in view with a margin.
LANE_EDGE = 12


def road_camera():
    """The map's camera, framed on the road for the screen's shape by RoadCamera."""
    return {"name": "Main Camera", "tag": "MainCamera", "position": [0, 9, -11],
            "rotation": [24, 0, 0],
            "behaviours": [{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.3,
                            "farClipPlane": 1000},
                           {"type": "RoadCamera", "roadHalfWidth": LANE_EDGE + 0.5}]}


def map_scene(name, values):
    gm = {"type": "GameManager", "playerController": "Player", "minimumSpeed": 20,
          "maximumSpeed": 45, "carFlowDensity": 1, "maxLevel": 10, "damageCooldown": 2,
          "freezeTime": 2, "playerLevel": "_2", "livesImage": "Canvas/Hud/LivesBar",
          "gameOverScreen": "Canvas/GameOverScreen",
          "missionAccomplishedScreen": "Canvas/MissionAccomplishedScreen",
          "gamePassedScreen": "Canvas/GamePassedScreen",
          "continueButton": "Canvas/GameOverScreen/ContinueButton",
          "loadingScreen": "Canvas/LoadingScreen", "appStoreLink": ""}
    gm.update(values.get("run", {}))
    invisible = lambda n, x: {"name": n, "position": [x, 0.5, 0],
                              "behaviours": [shape("Sphere", [0.3, 0.3, 0.3], "#ffffff",
                                                   visible=False)]}
    return dressed({
        "name": name,
        # Block volumes meet only the relay trigger and the roadside only its recycling trigger.
        # Road objects touch one another: an obstacle sliding over a pick-up consumes it.
        "layerMatrix": {"Block": ["Relay"], "Relay": ["Block"], "UI": [],
                        "RoadObject": ["Default", "Traffic", "Player", "RoadObject", "Projectile"],
                        "Roadside": ["RoadsideTrigger"], "RoadsideTrigger": ["Roadside"],
                        # A rocket explodes at whatever it meets first, another rocket or a fresh
                        # explosion too, but leaves the car it was fired from alone.
                        "Projectile": ["Default", "Traffic", "RoadObject", "Projectile"]},
        "objects": [
            managers(),
            road_camera(),
            {"name": "GameManager", "behaviours": [gm]},
            generator(values),
            invisible("Left Sphere", -OUTER_LANE_X),
            invisible("Right Sphere", OUTER_LANE_X),
            {"name": "CarMatrixTrigger", "tag": "MatrixTrigger", "layer": "Relay",
             "position": [0, 0.5, 0], "behaviours": [{"type": "BoxCollider", "size": [30, 4, 1]}]},
            {"name": "CarTrigger", "tag": "CarTrigger", "position": [0, 0.5, -14],
             "behaviours": [{"type": "BoxCollider", "size": [40, 6, 2]}]},
            {"name": "Border Left", "tag": "Border", "position": [-15.5, 0.5, 0],
             "behaviours": [{"type": "BoxCollider", "size": [1, 4, 60]}]},
            {"name": "Border Right", "tag": "Border", "position": [15.5, 0.5, 0],
             "behaviours": [{"type": "BoxCollider", "size": [1, 4, 60]}]},
            player(),
            {"name": "Central Target", "position": [0, 0.5, 20],
             "behaviours": [{"type": "CentralTarget"}]},
            {"name": "Post-process Volume",
             "behaviours": [{"type": "FeedbackPlayer", "shakeAmplitude": 0.25,
                             "shakeDuration": 0.3, "flashColor": "#ffffff59",
                             "flashDuration": 0.15}]},
            {"name": "TouchInput", "behaviours": [{"type": "TouchscreenInputManager"}]},
            {"name": "ProjectileController", "behaviours": [{"type": "ProjectileController"}]},
            roadside(THEMES.get(name)),
            {"name": "RoadsideEnd", "tag": "RoadsideEnd", "layer": "RoadsideTrigger",
             "position": [0, 1, RECYCLE_Z], "behaviours": [{"type": "BoxCollider", "size": [80, 6, 1]}]},
            {"name": "UICamera",
             "behaviours": [{"type": "UIInputController", "fireButton": "Canvas/FireButton",
                             "fireIcon": "Canvas/FireButton/FireIcon"}]},
            {"name": "PauseMenu",
             "behaviours": [{"type": "PauseMenu", "pauseButton": "Canvas/PauseButton",
                             "pauseScreen": "Canvas/PauseScreen"}]},
            canvas(),
            hud_behaviour(),
            road(),
        ],
    }, THEMES.get(name))


# The maps, build indices 2 on, each harder and longer than the one before. A level's cars come
# only with the blocks filled after the merge that reached it (no forward levels), so the time a
# level takes follows the block's length over the road's pace and varies little; the line numbers
# set how long a map lasts, a target slot in every three keeps even 1024 from stalling. How hard a
# map is comes from its starting speed, how many cars the levels add and the chance of an
# obstacle; the first map starts slow enough that the number of a car two seconds ahead reads.
# Tuned with tools/balance.sh so that a player who reacts in a quarter second wins less often on
# every map than on the one before, with no level that holds a run for minutes.
MIN_SPEED = [20, 24, 25, 26, 27, 27, 28, 28]
MAX_SPEED = [52, 52, 52, 52, 52, 52, 52, 52]
TARGET_CAR_RATE = [3, 3, 3, 3, 3, 3, 3, 3]
CAR_FLOW_DENSITY = [0.35, 0.4, 0.4, 0.38, 0.4, 0.4, 0.53, 0.5]
OBSTACLE_PROBABILITY = [40, 42, 44, 48, 52, 56, 60, 64]
LINE_NUMBER = [7, 12, 16, 20, 25, 29, 32, 38]


def map_values(i):
    """The run's and the generator's values of map i (0 for the first)."""
    return {
        "run": {"minimumSpeed": MIN_SPEED[i], "maximumSpeed": MAX_SPEED[i],
                "carFlowDensity": CAR_FLOW_DENSITY[i]},
        "generator": {"targetCarRate": TARGET_CAR_RATE[i],
                      "obstacleProbability": OBSTACLE_PROBABILITY[i],
                      "carSpeed": 8 + 0.5 * i, "baseCarPercent": 0.3,
                      "lineNumber": LINE_NUMBER[i], "generateForwardLevels": False},
    }


MAPS = [(f"Map{i + 1}", map_values(i)) for i in range(len(MIN_SPEED))]

# Not in the build list: the map with blocks long enough for the stress fill of the benchmarks.
STRESS = ("Stress", {"generator": {"lineNumber": 40}})


def version_label():
    label = text("Version", (0.5, 0), "", size=(400, 60), font=36, color="#9aa3b5",
                 offset=(0, 50))
    label["behaviours"][0].update(landscapeAnchor=[0.5, 0], landscapeOffset=[0, 36])
    label["behaviours"].append({"type": "VersionUI"})
    return label


SHOWCASE = [2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048]


def boot_scene():
    """The start screen: title, start button, the car showcase and the version. The application's
    managers are made here, once."""
    cars = [{"template": f"Prefabs/Showcase/Car{n}", "active": False} for n in SHOWCASE]
    menu = "Showcase"
    return {
        "name": "Boot",
        "objects": [
            managers(),
            {"name": "FrameRate", "behaviours": [{"type": "FrameRateSetter"}]},
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 4.5, -11],
             "rotation": [16, 0, 0],
             "behaviours": [{"type": "Camera", "fieldOfView": 50,
                             "minHorizontalFieldOfView": 40}]},
            {"name": "Ground", "position": [0, -0.05, 10],
             "behaviours": [shape("Box", [60, 0.1, 80], "#2b2f3a")]},
            {"name": "Turntable", "position": [0, 0.02, 0],
             "behaviours": [shape("Cylinder", [7, 0.04, 7], "#3f4657")]},
            {"name": "Showcase",
             "behaviours": [{"type": "CarsMenu", "Buttons": "Canvas/ShowcaseButtons",
                             "Cars": [f"Showcase/Car{n}" for n in SHOWCASE]},
                            {"type": "TweenAnimator", "tweens": [
                                {"id": "turn", "kind": "Spin", "amount": [0, 40, 0],
                                 "autoPlay": True}]}],
             "children": cars},
            {"name": "StartScreen", "behaviours": [{"type": "StartScreenController",
                                                    "startButton": "Canvas/StartButton"},
                                                   {"type": "SceneLoader"}]},
            {"name": "Canvas", "layer": "UI", "children": [
                # From the top edge, under the corner buttons' row, so a short landscape screen
                # keeps the title and the tagline apart.
                text("Title", (0.5, 1), "POWERLANE", size=(960, 170), font=140, offset=(0, -260)),
                text("Tagline", (0.5, 1), "Merge your way to 2048", size=(1000, 80), font=52,
                     color="#c8d2e6", offset=(0, -380)),
                widget("Image", "ShowcaseButtons", (0.5, 0.5), (0, 0), raycastTarget=False,
                       children=[
                           button("PreviousCar", (0.25, 0.45), "<", [call(menu, "CarsMenu",
                                                                         "PreviousCar")],
                                  size=(150, 200), offset=(-162, 0)),
                           button("NextCar", (0.75, 0.45), ">", [call(menu, "CarsMenu", "NextCar")],
                                  size=(150, 200), offset=(162, 0)),
                       ]),
                # A landscape screen keeps it under the turntable, off the car.
                button("StartButton", (0.5, 0), "Start", [], size=(600, 170), offset=(0, 380),
                       landscapeAnchor=[0.5, 0], landscapeOffset=[0, 165]),
                version_label(),
            ]},
        ],
    }


MAP_TEXTS = [
    ("Country Road", "A quiet road through the fields. Learn to merge."),
    ("Suburbs", "More traffic and a few barriers."),
    ("Ring Road", "The pace picks up; watch for oil."),
    ("Old Town", "Narrow gaps between the cars."),
    ("Harbour", "Spikes on the road and faster traffic."),
    ("Motorway", "Busy lanes at speed."),
    ("Night Run", "Barely a gap to spare."),
    ("Final Stretch", "The fastest road of all. Reach 2048!"),
]
NAME_COLORS = ["#9be37a", "#f5d547", "#f39c34", "#e8553f", "#e84393", "#9b59d0", "#3f6fe8",
               "#2fb8d9"]
# The build list is written from MAPS; every list kept per map must match it.
assert len(MAX_SPEED) == len(TARGET_CAR_RATE) == len(MAP_TEXTS) == len(NAME_COLORS) == len(MAPS)

CONTROL_TEXTS = [
    "Drag the joystick to steer. Tap Fire when you carry rockets. Keys: arrows or A and D, U fires.",
    "Tilt your phone left and right to steer.",
    "Swipe left or right to change lanes.",
]


def controls_hint():
    """The card shown before the first map a player starts: the chosen controls, drawn as they
    look in the map, and what to do. It fits a landscape screen's height as it stands."""
    def shown(kind, name, p, size, **fields):
        return placed(widget(kind, name, (0.5, 0.5), size, raycastTarget=False, **fields), p)
    joystick = shown("Image", "Joystick", (0, 0), (0, 0), children=[
        # The joystick's ring and knob, and Fire beside it, as the map draws them.
        shown("Image", "Base", (-170, 190), (300, 300), color="#ffffffe0", form="Ring"),
        shown("Image", "Knob", (-110, 190), (140, 140), color="#ffffffe0", form="Disc"),
        shown("Image", "Fire", (230, 190), (200, 200), color="#e8553f", children=[
            shown("Text", "FireLabel", (230, 190), (200, 80), text="Fire", fontSize=48,
                  color="#ffffff")]),
    ])
    tilt = shown("Image", "Tilt", (0, 0), (0, 0), children=[
        shown("Image", "Phone", (0, 190), (200, 340), color="#c8d2e6"),
        shown("Text", "Arrows", (0, 190), (700, 120), text="<      >", fontSize=110,
              color="#f5d547"),
    ])
    swipe = shown("Image", "Swipe", (0, 0), (0, 0), children=[
        shown("Image", "Trail", (0, 190), (560, 40), color="#f5d547"),
        shown("Image", "Finger", (240, 190), (110, 110), color="#ffffffd0", form="Disc"),
    ])
    for picture in (joystick, tilt, swipe):
        picture["active"] = False
    overlay = widget("Button", "ControlsHint", (0.5, 0.5), (SCREEN_W, SCREEN_H), active=False,
                     label="", color="#000000e0", order=45, stretch=True, children=[
                         centred_text("Title", 440, "Your controls", font=96),
                         joystick, tilt, swipe,
                         centred_text("Message", -70, "", size=(960, 190), font=46),
                         centred_text("Goal", -215, "Hit cars of your own number to merge.",
                                      size=(960, 70), font=46, color="#9be37a"),
                         centred_text("Dismiss", -360, "Tap to start", size=(700, 100), font=64,
                                      color="#f5d547"),
                     ])
    return overlay


def selection_scene():
    """The map selection: one card at a time, locked until the map before it is won."""
    maps = [{"name": f"Map{i + 1}", "behaviours": [{
        "type": "Map", "mapIndex": i, "mapName": name, "mapDescription": description,
        "nameColor": NAME_COLORS[i], "mapImage": f"Previews/Map{i + 1}", "SceneID": i + 2}]}
        for i, (name, description) in enumerate(MAP_TEXTS)]
    changer = "MapSelection"
    clear = "ClearPreferences"
    card = "Canvas/Card"
    return {
        "name": "MapSelection",
        "objects": [
            managers(),
            {"name": "FrameRate", "behaviours": [{"type": "FrameRateSetter"}]},
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 3, -8],
             "behaviours": [{"type": "Camera"}]},
            {"name": "Maps", "children": maps},
            {"name": "Navigation", "behaviours": [{"type": "SceneLoader", "backScene": 0}]},
            {"name": "ControlsHint", "behaviours": [{
                "type": "ControlsHint", "overlay": "Canvas/ControlsHint",
                "message": "Canvas/ControlsHint/Message",
                "dismissButton": "Canvas/ControlsHint",
                "pictures": [f"Canvas/ControlsHint/{n}" for n in ("Joystick", "Tilt", "Swipe")],
                "texts": CONTROL_TEXTS}]},
            {"name": "MapDisplay", "behaviours": [{
                "type": "MapDisplay", "mapName": f"{card}/Name",
                "mapDescription": f"{card}/Description", "mapImage": f"{card}/Preview",
                "playButton": "Canvas/PlayButton", "clearPreferencesButton": "Canvas/ClearButton",
                "lockOverlay": f"{card}/Preview/LockOverlay", "bestLevel": f"{card}/Best",
                "controlsHint": "ControlsHint"}]},
            {"name": "MapSelection", "behaviours": [{
                "type": "MapAssetChanger", "mapAssets": [f"Maps/{n}" for n, _ in MAPS],
                "mapDisplay": "MapDisplay"}]},
            {"name": "ClearPreferences", "behaviours": [{
                "type": "ClearPreferences", "clearButton": "Canvas/ClearButton",
                "confirmScreen": "Canvas/ConfirmClear",
                "confirmButton": "Canvas/ConfirmClear/ClearButton",
                "cancelButton": "Canvas/ConfirmClear/KeepButton"}]},
            selection_canvas(changer, card),
        ],
    }


def selection_canvas(changer, card):
    """The card and its buttons: one column in portrait; in landscape the card on the left and
    the buttons on the right."""
    on_card = lambda kind, name, p, l, size, **fields: placed(
        widget(kind, name, (0.5, 0.5), size, **fields), p, l)
    label = lambda name, p, l, content, size, font, color="#ffffff": placed(
        text(name, (0.5, 0.5), content, size=size, font=font, color=color), p, l)
    cx = -430  # the card's column in landscape
    bx = 480  # the buttons' column in landscape
    control = lambda name, p, l, label_text, calls, size, **extra: placed(
        button(name, (0.5, 0.5), label_text, calls, size=size, **extra), p, l)
    return {"name": "Canvas", "layer": "UI", "children": [
        widget("Image", "Background", (0.5, 0.5), (SCREEN_W, SCREEN_H), color="#141a26",
               stretch=True, raycastTarget=False, order=-10),
        label("Title", (0, 700), (cx, 460), "Choose a map", (900, 130), 96),
        on_card("Image", "Card", (0, 110), (cx, -60), (900, 1000), color="#1e2a44",
                raycastTarget=False, landscapeSize=[900, 860], children=[
                    on_card("Image", "Preview", (0, 330), (cx, 130), (800, 450),
                            color="#ffffff", raycastTarget=False, children=[
                                on_card("Image", "LockOverlay", (0, 330), (cx, 130), (800, 450),
                                        color="#000000b0", raycastTarget=False, active=False,
                                        children=[
                                            label("Locked", (0, 370), (cx, 170), "Locked",
                                                  (600, 110), 90),
                                            label("Hint", (0, 260), (cx, 60),
                                                  "Win the map before it to open it",
                                                  (780, 120), 44, "#c8d2e6"),
                                        ]),
                            ]),
                    label("Name", (0, 30), (cx, -170), "", (860, 110), 80),
                    label("Description", (0, -90), (cx, -275), "", (860, 110), 44, "#c8d2e6"),
                    label("Best", (0, -200), (cx, -385), "", (860, 70), 44),
                ]),
        control("PreviousMap", (-385, -500), (bx - 345, 230), "<",
                [call(changer, "MapAssetChanger", "ChangeMapView", -1)], (150, 160)),
        control("NextMap", (385, -500), (bx + 345, 230), ">",
                [call(changer, "MapAssetChanger", "ChangeMapView", 1)], (150, 160)),
        control("PlayButton", (0, -500), (bx, 230), "Play", [], (480, 170)),
        control("BackButton", (0, -690), (bx, 20), "Main menu",
                [call("Navigation", "SceneLoader", "LoadScene", 0)], (520, CONTROL_HEIGHT)),
        control("ClearButton", (0, -866), (bx, -160), "Clear progress", [],
                (520, CONTROL_HEIGHT), color="#5a2a2a"),
        widget("Image", "ConfirmClear", (0.5, 0.5), (SCREEN_W, SCREEN_H), active=False,
               color="#000000c8", order=40, stretch=True, children=[
                   placed(widget("Image", "Panel", (0.5, 0.5), (900, 600), color="#2a1e1e",
                                 raycastTarget=False), (0, 0)),
                   centred_text("Question", 90, "Forget progress, bests and settings?",
                                size=(840, 140), font=52),
                   placed(button("ClearButton", (0.5, 0.5), "Clear", [], size=(320, 144),
                                 color="#c0392b"), (-190, -110)),
                   placed(button("KeepButton", (0.5, 0.5), "Keep", [], size=(320, 144)), (190, -110)),
               ]),
        controls_hint(),
    ]}


def main():
    (SCENES / "Boot.json").write_text(json.dumps(boot_scene(), indent=2) + "\n")
    (SCENES / "MapSelection.json").write_text(json.dumps(selection_scene(), indent=2) + "\n")
    build = CONTENT / "build.json"
    listing = json.loads(build.read_text())
    listing["scenes"] = ["Scenes/Boot", "Scenes/MapSelection"] + [f"Scenes/{n}" for n, _ in MAPS]
    build.write_text(json.dumps(listing, indent=2) + "\n")
    for name, values in MAPS + [STRESS]:
        target = SCENES / f"{name}.json"
        target.write_text(json.dumps(map_scene(name, values), indent=2) + "\n")


if __name__ == "__main__":
    main()
