#!/usr/bin/env python3
"""Writes the map scenes under content/Scenes. Every map shares the road, the player's car, the
traffic generator and the run's screens; the maps differ in their designer values. Run it again
after changing it; the output is committed."""

import json
import pathlib

from make_templates import CORNER_LANDSCAPE_SCALE

CONTENT = pathlib.Path(__file__).resolve().parents[2] / "content"
SCENES = CONTENT / "Scenes"

SCREEN_W, SCREEN_H = 1080, 1920
# How much the thumb controls grow on a landscape screen; the corner buttons share the settings
# button's growth.
THUMB_LANDSCAPE_SCALE = 1.3


def shape(kind, size, color, **extra):
    b = {"type": "Shape", "kind": kind, "size": size, "color": color}
    b.update(extra)
    return b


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


def text(name, anchor, content, size=(900, 120), font=64, color="#ffffff"):
    return widget("Text", name, anchor, size, text=content, fontSize=font, color=color,
                  raycastTarget=False)


def end_screen(name, title, buttons, color):
    return widget("Image", name, (0.5, 0.5), (SCREEN_W, SCREEN_H), active=False,
                  color=color, order=10, stretch=True,
                  children=[text("Title", (0.5, 0.68), title, font=96)] + buttons)


def pause_screen():
    pm = "PauseMenu"
    entry = lambda name, y, label, method: button(name, (0.5, y), label, [call(pm, pm, method)],
                                                  size=(520, 140))
    return widget("Image", "PauseScreen", (0.5, 0.5), (SCREEN_W, SCREEN_H), active=False,
                  color="#000000b0", order=15, stretch=True, children=[
                      text("Title", (0.5, 0.70), "Paused", font=110),
                      entry("ResumeButton", 0.56, "Resume", "Resume"),
                      entry("RestartButton", 0.48, "Restart", "Restart"),
                      entry("SettingsButton", 0.40, "Settings", "OpenSettings"),
                      entry("MenuButton", 0.32, "Main menu", "OpenMainMenu"),
                  ])


def canvas():
    gm = "GameManager"
    # The end screens' buttons match the pause menu's: as wide, and as evenly spaced.
    end_button = lambda name, y, label, method, **extra: button(
        name, (0.5, y), label, [call(gm, gm, method)], size=(520, 140), **extra)
    restart = end_button("RestartButton", 0.40, "Restart", "RestartMap")
    menu = end_button("MenuButton", 0.32, "Main menu", "OpenMainMenu")
    return {
        "name": "Canvas", "layer": "UI",
        "children": [
            # Anchored to the bottom corners: in portrait they sit where the thumbs are, and a wide
            # screen keeps them clear of the lanes in its middle.
            widget("FollowerJoystick", "Joystick", (0, 0), (640, 520), offset=(324, 269),
                   landscapeScale=THUMB_LANDSCAPE_SCALE,
                   handleRange=120, deadZone=0.05, handler="Player"),
            widget("Button", "FireButton", (1, 0), (220, 220), offset=(-162, 269),
                   landscapeScale=THUMB_LANDSCAPE_SCALE, interactable=False,
                   label="Fire", color="#404040",
                   # The icon sits above the button's label, which reads below it.
                   children=[widget("Image", "FireIcon", (1, 0), (110, 56), offset=(-162, 327),
                                    landscapeScale=THUMB_LANDSCAPE_SCALE,
                                    color="#808080", raycastTarget=False)]),
            widget("Image", "LivesBarBack", (0.5, 0.95), (600, 44), color="#202020",
                   raycastTarget=False),
            widget("Image", "LivesBar", (0.5, 0.95), (600, 44), color="#e8553f",
                   fillAmount=1.0, raycastTarget=False),
            end_screen("GameOverScreen", "Game over", [
                end_button("ContinueButton", 0.48, "Continue (watch an ad)", "ShowRewardedAd",
                           active=False),
                restart, menu,
            ], "#000000"),
            end_screen("MissionAccomplishedScreen", "Map complete!", [
                end_button("NextButton", 0.48, "Next map", "StartNextMap"),
                restart, menu,
            ], "#0b2a12e0"),
            end_screen("GamePassedScreen", "You beat every map!", [restart, menu], "#2a220be0"),
            button("PauseButton", (0, 1), "Pause", [], size=(200, 110), offset=[120, -90],
                   landscapeScale=CORNER_LANDSCAPE_SCALE),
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
             "joystick": "Canvas/Joystick"},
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


def road():
    dashes = [{"name": f"Lane{lane}Dash{d}", "position": [x, 0.06, -20 + d * 12],
               "behaviours": [shape("Box", [0.25, 0.02, 5], "#d8d8d8")]}
              for lane, x in enumerate([-6, -2, 2, 6]) for d in range(18)]
    return {
        # Its top is at the height the cars' wheels stand at (their spawn height).
        "name": "Road", "position": [0, 0.45, 80],
        "behaviours": [shape("Box", [30, 0.1, 240], "#3a3a40")],
        "children": [
            {"name": "EdgeLeft", "position": [-14.6, 0.06, 0],
             "behaviours": [shape("Box", [0.4, 0.02, 240], "#f2f2f2")]},
            {"name": "EdgeRight", "position": [14.6, 0.06, 0],
             "behaviours": [shape("Box", [0.4, 0.02, 240], "#f2f2f2")]},
        ] + [dict(d, position=[d["position"][0], 0.06, d["position"][2] - 80]) for d in dashes],
    }


TILE_LENGTH = 40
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
    # The tile itself stands at height 0; its ground is level with the road's top.
    for part in parts:
        part["position"][1] += 0.5
    return {
        "name": f"Tile{index + 1}", "layer": "Roadside", "position": [0, 0, z],
        "behaviours": [{"type": "BoxCollider", "size": [40, 2, TILE_LENGTH], "center": [0, 1, 0]},
                       {"type": "Environement", "triggerTag": "RoadsideEnd"}],
        "children": parts,
    }


def roadside():
    # The tiles touch end to end from the recycling volume forwards; a tile that reaches it
    # jumps back to the marker, right behind the last tile.
    # A tile is sent back within a unit of touching the volume (it moves at most a unit a frame),
    # so the marker stands a unit short of the chain's far end: tiles overlap, never gap.
    trigger_far_edge = RECYCLE_Z + 0.5
    first_center = trigger_far_edge + 0.5 + TILE_LENGTH / 2
    start_z = trigger_far_edge + TILE_LENGTH * TILES - 1.0
    tiles = [roadside_tile(i, first_center + i * TILE_LENGTH) for i in range(TILES)]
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


def map_scene(name, values):
    gm = {"type": "GameManager", "playerController": "Player", "minimumSpeed": 20,
          "maximumSpeed": 45, "carFlowDensity": 1, "maxLevel": 10, "damageCooldown": 2,
          "freezeTime": 2, "playerLevel": "_2", "livesImage": "Canvas/LivesBar",
          "gameOverScreen": "Canvas/GameOverScreen",
          "missionAccomplishedScreen": "Canvas/MissionAccomplishedScreen",
          "gamePassedScreen": "Canvas/GamePassedScreen",
          "continueButton": "Canvas/GameOverScreen/ContinueButton",
          "loadingScreen": "Canvas/LoadingScreen", "appStoreLink": ""}
    gm.update(values.get("run", {}))
    invisible = lambda n, x: {"name": n, "position": [x, 0.5, 0],
                              "behaviours": [shape("Sphere", [0.3, 0.3, 0.3], "#ffffff",
                                                   visible=False)]}
    return {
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
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 9, -11],
             "rotation": [24, 0, 0],
             "behaviours": [{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.3,
                             "minHorizontalFieldOfView": 88}]},
            {"name": "GameManager", "behaviours": [gm]},
            generator(values),
            invisible("Left Sphere", -10),
            invisible("Right Sphere", 10),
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
            roadside(),
            {"name": "RoadsideEnd", "tag": "RoadsideEnd", "layer": "RoadsideTrigger",
             "position": [0, 1, RECYCLE_Z], "behaviours": [{"type": "BoxCollider", "size": [80, 6, 1]}]},
            {"name": "UICamera",
             "behaviours": [{"type": "UIInputController", "fireButton": "Canvas/FireButton",
                             "fireIcon": "Canvas/FireButton/FireIcon"}]},
            {"name": "PauseMenu",
             "behaviours": [{"type": "PauseMenu", "pauseButton": "Canvas/PauseButton",
                             "pauseScreen": "Canvas/PauseScreen"}]},
            canvas(),
            road(),
        ],
    }


# The maps, build indices 2 on, each faster and busier than the one before: the road's speed
# range, how rarely a slot holds a car to merge with (so how long the 2048 takes), obstacles, the
# cars' own pace and the share of ordinary cars. Tuned with tools/balance.sh so that a player who
# reacts in a quarter second wins less often and takes longer on every map than on the one before.
MIN_SPEED = [17, 21, 26, 33, 39, 45, 50, 55]
MAX_SPEED = [38, 46, 55, 68, 79, 89, 98, 106]
TARGET_CAR_RATE = [3, 4, 6, 8, 11, 12, 18, 20]
MAPS = [
    (f"Map{i + 1}", {
        "run": {"minimumSpeed": MIN_SPEED[i], "maximumSpeed": MAX_SPEED[i]},
        "generator": {"targetCarRate": TARGET_CAR_RATE[i], "obstacleProbability": 20 + 9 * i,
                      "carSpeed": 8 + 0.5 * i,
                      "baseCarPercent": round(min(0.5 + 0.03 * i, 0.7), 2)},
    })
    for i in range(len(MIN_SPEED))
]

# Not in the build list: the map with blocks long enough for the stress fill of the benchmarks.
STRESS = ("Stress", {"generator": {"lineNumber": 40}})


def version_label():
    label = text("Version", (0.5, 0.03), "", size=(400, 60), font=36, color="#9aa3b5")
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
                text("Title", (0.5, 0.86), "POWERLANE", size=(1000, 170), font=140),
                text("Tagline", (0.5, 0.805), "Merge your way to 2048", size=(1000, 80), font=52,
                     color="#c8d2e6"),
                widget("Image", "ShowcaseButtons", (0.5, 0.5), (0, 0), raycastTarget=False,
                       children=[
                           button("PreviousCar", (0.25, 0.4), "<", [call(menu, "CarsMenu",
                                                                        "PreviousCar")],
                                  size=(150, 200), offset=(-162, 0)),
                           button("NextCar", (0.75, 0.4), ">", [call(menu, "CarsMenu", "NextCar")],
                                  size=(150, 200), offset=(162, 0)),
                       ]),
                button("StartButton", (0.5, 0.2), "Start", [], size=(600, 170)),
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
    """The card shown before the first map a player starts: the chosen controls."""
    centre = (0.5, 0.5)
    joystick = widget("Image", "Joystick", centre, (0, 0), raycastTarget=False, children=[
        widget("Image", "Base", (0.3, 0.55), (300, 300), color="#ffffff40",
               raycastTarget=False),
        widget("Image", "Knob", (0.3, 0.55), (130, 130), (60, 0), color="#ffffffc0",
               raycastTarget=False),
        widget("Image", "Fire", (0.78, 0.55), (200, 200), color="#e8553f", raycastTarget=False,
               children=[text("FireLabel", (0.78, 0.55), "Fire", size=(200, 80), font=48)]),
    ])
    tilt = widget("Image", "Tilt", centre, (0, 0), raycastTarget=False, children=[
        widget("Image", "Phone", (0.5, 0.55), (220, 380), color="#c8d2e6", raycastTarget=False),
        text("Arrows", (0.5, 0.55), "<      >", size=(700, 120), font=110, color="#f5d547"),
    ])
    swipe = widget("Image", "Swipe", centre, (0, 0), raycastTarget=False, children=[
        widget("Image", "Trail", (0.5, 0.55), (560, 40), color="#f5d547", raycastTarget=False),
        widget("Image", "Finger", (0.5, 0.55), (110, 110), (240, 0), color="#ffffffd0",
               raycastTarget=False),
    ])
    for p in (joystick, tilt, swipe):
        p["active"] = False
    overlay = widget("Button", "ControlsHint", centre, (SCREEN_W, SCREEN_H), active=False,
                     label="", color="#000000e0", order=45, stretch=True, children=[
                         text("Title", (0.5, 0.76), "Your controls", font=96),
                         joystick, tilt, swipe,
                         text("Message", (0.5, 0.38), "", size=(980, 200), font=44),
                         text("Goal", (0.5, 0.31), "Hit cars of your own number to merge.",
                              size=(980, 90), font=44, color="#9be37a"),
                         text("Dismiss", (0.5, 0.18), "Tap to start", size=(700, 100), font=64,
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
            {"name": "Canvas", "layer": "UI", "children": [
                widget("Image", "Background", (0.5, 0.5), (SCREEN_W, SCREEN_H), color="#141a26", stretch=True,
                       raycastTarget=False, order=-10),
                text("Title", (0.5, 0.9), "Choose a map", size=(1000, 140), font=100),
                widget("Image", "Card", (0.5, 0.57), (900, 1000), color="#1e2a44",
                       raycastTarget=False, children=[
                           widget("Image", "Preview", (0.5, 0.64), (800, 450), color="#ffffff",
                                  raycastTarget=False, children=[
                                      widget("Image", "LockOverlay", (0.5, 0.64), (800, 450),
                                             color="#000000b0", raycastTarget=False,
                                             active=False, children=[
                                                 text("Locked", (0.5, 0.655), "Locked",
                                                      size=(600, 110), font=90),
                                                 text("Hint", (0.5, 0.615),
                                                      "Win the map before it to open it",
                                                      size=(760, 60), font=36,
                                                      color="#c8d2e6"),
                                             ]),
                                  ]),
                           text("Name", (0.5, 0.48), "", size=(860, 110), font=80),
                           text("Description", (0.5, 0.435), "", size=(860, 80), font=38,
                                color="#c8d2e6"),
                           text("Best", (0.5, 0.395), "", size=(860, 70), font=40),
                       ]),
                button("PreviousMap", (0.5, 0.265), "<", [call(changer, "MapAssetChanger",
                                                               "ChangeMapView", -1)],
                       size=(150, 160), offset=(-385, 0)),
                button("NextMap", (0.5, 0.265), ">", [call(changer, "MapAssetChanger",
                                                           "ChangeMapView", 1)],
                       size=(150, 160), offset=(385, 0)),
                button("PlayButton", (0.5, 0.265), "Play", [], size=(460, 160)),
                button("BackButton", (0.5, 0.17), "Main menu",
                       [call("Navigation", "SceneLoader", "LoadScene", 0)], size=(520, 120)),
                button("ClearButton", (0.5, 0.08), "Clear progress", [], size=(520, 110),
                       color="#5a2a2a"),
                widget("Image", "ConfirmClear", (0.5, 0.5), (SCREEN_W, SCREEN_H), active=False,
                       color="#000000c8", order=40, stretch=True, children=[
                           widget("Image", "Panel", (0.5, 0.5), (900, 600), color="#2a1e1e",
                                  raycastTarget=False),
                           text("Question", (0.5, 0.56), "Forget progress, bests and settings?",
                                size=(860, 100), font=48),
                           button("ClearButton", (0.32, 0.45), "Clear", [], size=(320, 130),
                                  color="#c0392b"),
                           button("KeepButton", (0.68, 0.45), "Keep", [], size=(320, 130)),
                       ]),
                controls_hint(),
            ]},
        ],
    }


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
