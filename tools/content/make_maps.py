#!/usr/bin/env python3
"""Writes the map scenes under content/Scenes. Every map shares the road, the player's car, the
traffic generator and the run's screens; the maps differ in their designer values. Run it again
after changing it; the output is committed."""

import json
import pathlib

CONTENT = pathlib.Path(__file__).resolve().parents[2] / "content"
SCENES = CONTENT / "Scenes"

SCREEN_W, SCREEN_H = 1080, 1920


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


def call(target, type_name, method):
    return {"target": target, "type": type_name, "method": method}


def button(name, anchor, label, calls, size=(420, 140), **extra):
    return widget("Button", name, anchor, size, label=label, calls=calls, **extra)


def text(name, anchor, content, size=(900, 120), font=64, color="#ffffff"):
    return widget("Text", name, anchor, size, text=content, fontSize=font, color=color)


def end_screen(name, title, buttons, color):
    return widget("Image", name, (0.5, 0.5), (SCREEN_W, SCREEN_H), active=False,
                  color=color, order=10, stretch=True,
                  children=[text("Title", (0.5, 0.68), title, font=96)] + buttons)


def canvas():
    gm = "GameManager"
    restart = button("RestartButton", (0.5, 0.40), "Restart", [call(gm, gm, "RestartMap")])
    menu = button("MenuButton", (0.5, 0.32), "Main menu", [call(gm, gm, "OpenMainMenu")])
    return {
        "name": "Canvas", "layer": "UI",
        "children": [
            widget("FollowerJoystick", "Joystick", (0.3, 0.14), (640, 520),
                   handleRange=120, deadZone=0.05, handler="Player"),
            widget("Button", "FireButton", (0.85, 0.14), (220, 220), interactable=False,
                   label="Fire", color="#404040",
                   # The icon sits above the button's label, which reads below it.
                   children=[widget("Image", "FireIcon", (0.85, 0.14), (110, 56), offset=(0, 58),
                                    color="#808080", raycastTarget=False)]),
            widget("Image", "LivesBarBack", (0.5, 0.95), (600, 44), color="#202020",
                   raycastTarget=False),
            widget("Image", "LivesBar", (0.5, 0.95), (600, 44), color="#e8553f",
                   fillAmount=1.0, raycastTarget=False),
            end_screen("GameOverScreen", "Game over", [
                button("ContinueButton", (0.5, 0.50), "Continue (watch an ad)",
                       [call(gm, gm, "ShowRewardedAd")], active=False),
                restart, menu,
            ], "#000000"),
            end_screen("MissionAccomplishedScreen", "Map complete!", [
                button("NextButton", (0.5, 0.48), "Next map", [call(gm, gm, "StartNextMap")]),
                restart, menu,
            ], "#0b2a12e0"),
            end_screen("GamePassedScreen", "You beat every map!", [restart, menu], "#2a220be0"),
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
    spark = lambda name, x: {
        "name": name, "position": [x, 0.3, 1.3], "active": False,
        "behaviours": [shape("Sphere", [0.5, 0.5, 0.5], "#ffd23f")],
        "children": [{"name": "Spark", "position": [0, 0.3, -0.4],
                      "behaviours": [shape("Sphere", [0.25, 0.25, 0.25], "#ff8c1a")]}]}
    smoke = lambda name, pos, size, color: {
        "name": name, "position": pos, "active": False,
        "behaviours": [shape("Sphere", size, color)]}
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
             "behaviours": [shape("Sphere", [3.2, 2.4, 5.2], "#6bd5ff40", center=[0, 0.7, 0])]},
            spark("SparksR", 1.1),
            spark("SparksL", -1.1),
            smoke("Damage1", [0.3, 1.2, 1.4], [0.6, 0.6, 0.6], "#5a5a5a"),
            smoke("Damage2", [-0.4, 1.5, 1.2], [0.9, 0.9, 0.9], "#3a3a3a"),
            smoke("Damage3", [0, 1.0, 1.7], [0.7, 0.5, 0.7], "#ff6a1a"),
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


def sound_manager():
    """The persistent sound manager: music, effects, the motor loop, and three spare sources for
    effects that overlap."""
    sources = [{"type": "AudioSource", "volume": 0.5}, {"type": "AudioSource", "volume": 0.8},
               {"type": "AudioSource", "volume": 0.6, "loop": True}]
    sources += [{"type": "AudioSource", "volume": 0.8} for _ in range(3)]
    return {"name": "SoundManager", "behaviours": [{"type": "SoundManager"}] + sources}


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
        # Block volumes meet only the relay trigger; road objects pass through one another, so
        # an obstacle sliding down its lane leaves the pick-ups on it alone.
        "layerMatrix": {"Block": ["Relay"], "Relay": ["Block"], "UI": [],
                        "RoadObject": ["Default", "Traffic", "Player", "Projectile"],
                        "Roadside": ["RoadsideTrigger"], "RoadsideTrigger": ["Roadside"],
                        # A rocket leaves the car it was fired from alone.
                        "Projectile": ["Default", "Traffic", "RoadObject"]},
        "objects": [
            {"name": "BuildSettings", "behaviours": [{"type": "BuildSettings", "testAds": True}]},
            sound_manager(),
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
            canvas(),
            road(),
        ],
    }


# Eight maps, build indices 2 to 9, each a little faster and busier than the one before.
MAPS = [
    (f"Map{n}", {
        "run": {"minimumSpeed": 20 + 2 * i, "maximumSpeed": 45 + 3 * i},
        "generator": {"obstacleProbability": 35 + 5 * i, "carSpeed": 8 + 0.5 * i,
                      "baseCarPercent": min(0.5 + 0.03 * i, 0.7)},
    })
    for i, n in enumerate(range(1, 9))
]

# Not in the build list: the map with blocks long enough for the stress fill of the benchmarks.
STRESS = ("Stress", {"generator": {"lineNumber": 40}})


def boot_scene():
    """The first scene: it creates the persistent managers, which every later scene keeps."""
    return {
        "name": "Boot",
        "objects": [
            {"name": "FrameRate", "behaviours": [{"type": "FrameRateSetter"}]},
            {"name": "BuildSettings", "behaviours": [{"type": "BuildSettings", "testAds": True}]},
            sound_manager(),
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 3, -8],
             "behaviours": [{"type": "Camera"}]},
            {"name": "Road", "position": [0, 0, 20],
             "behaviours": [shape("Box", [30, 0.1, 60], "#3a3a40")]},
        ],
    }


def main():
    (SCENES / "Boot.json").write_text(json.dumps(boot_scene(), indent=2) + "\n")
    build = CONTENT / "build.json"
    listing = json.loads(build.read_text())
    listing["scenes"] = ["Scenes/Boot", "Scenes/MapSelection"] + [f"Scenes/{n}" for n, _ in MAPS]
    build.write_text(json.dumps(listing, indent=2) + "\n")
    for name, values in MAPS + [STRESS]:
        target = SCENES / f"{name}.json"
        target.write_text(json.dumps(map_scene(name, values), indent=2) + "\n")


if __name__ == "__main__":
    main()
