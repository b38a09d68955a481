#!/usr/bin/env python3
"""Writes the templates of the traffic cars, the highlight marker, the obstacles and the pick-ups
under content/Prefabs. Each car level has its own colour and also its own cabin shape and
markings, so the levels read apart without colour too. Run it again after changing it; the
output is committed."""

import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2] / "content" / "Prefabs"

# Level index -> (number, body colour, trim colour)
LEVELS = [
    (2, "#e8e4da", "#5a5a5a"),
    (4, "#f5d547", "#3a3a3a"),
    (8, "#f39c34", "#3a3a3a"),
    (16, "#e8553f", "#f2f2f2"),
    (32, "#e84393", "#f2f2f2"),
    (64, "#9b59d0", "#f5d547"),
    (128, "#3f6fe8", "#f2f2f2"),
    (256, "#2fb8d9", "#1e2a44"),
    (512, "#2ecc71", "#1e2a44"),
    (1024, "#8b5a2b", "#f5d547"),
    (2048, "#222831", "#f5c542"),
]

BODY = [2.0, 0.8, 4.0]  # every car has the same footprint: the lanes are measured on it


# The corner buttons (Pause, Settings): 48 CSS pixels tall on the narrowest phone, where a
# reference pixel is a third of one.
CORNER_SIZE = (220, 144)
CORNER_OFFSET = (132, -92)


def shape(kind, size, color, center=None):
    b = {"type": "Shape", "kind": kind, "size": size, "color": color}
    if center:
        b["center"] = center
    return b


# Scales an effect's piece down to nothing (or, with a positive amount, up) as it plays.
def shrink(delay, duration, amount=-1.0, ease="InQuad"):
    return {"type": "TweenAnimator", "tweens": [
        {"id": "shrink", "kind": "Scale", "amount": [amount] * 3, "delay": delay,
         "duration": duration, "ease": ease, "autoPlay": True}]}


def wheel(name, x, z):
    # The wheel object turns about its own x axis to roll and about y to steer; the tyre under it
    # lies on its side.
    return {"name": name, "position": [x, 0.35, z],
            "children": [{"name": "Tyre", "rotation": [0, 0, 90],
                          "behaviours": [shape("Cylinder", [0.7, 0.35, 0.7], "#1b1b1b")]}]}


def markings(index, trim):
    """Stripes on the bonnet: one to three by level, and a roof bar on every second level."""
    parts = []
    stripes = index % 3 + 1
    for s in range(stripes):
        x = (s - (stripes - 1) / 2) * 0.45
        parts.append({"name": f"Stripe{s + 1}", "position": [x, 0.92, 1.1],
                      "behaviours": [shape("Box", [0.2, 0.02, 1.6], trim)]})
    if index % 2 == 1:
        parts.append({"name": "RoofBar", "position": [0, 1.62, -0.2],
                      "behaviours": [shape("Box", [1.3, 0.08, 0.2], trim)]})
    if index >= 6:
        parts.append({"name": "Spoiler", "position": [0, 1.15, -1.85],
                      "behaviours": [shape("Box", [1.9, 0.08, 0.45], trim)]})
    if index >= 9:
        parts.append({"name": "Beacon", "position": [0, 1.8, -0.2],
                      "behaviours": [shape("Sphere", [0.35, 0.35, 0.35], "#fff27a")]})
    return parts


def cabin(index, color):
    # Low levels drive boxy cabins, the middle ones sloped, the high ones long and flat.
    if index < 4:
        return shape("Box", [1.7, 0.7, 1.8], color)
    if index < 8:
        return shape("Wedge", [1.7, 0.65, 2.2], color)
    return shape("Wedge", [1.8, 0.5, 2.6], color)


def car(index, number, color, trim):
    return {
        "name": f"Car{number}",
        "layer": "Traffic",
        "behaviours": [
            {"type": "BoxCollider", "size": [1.9, 1.2, 3.9], "center": [0, 0.6, 0]},
            {"type": "NPCCar", "carLevel": f"_{number}"},
            {"type": "TweenAnimator", "tweens": [
                {"id": "collision", "kind": "PunchScale", "amount": [0.25, 0.25, 0.25],
                 "duration": 0.45, "vibrato": 6}]},
        ],
        "children": [
            {"name": "Cube", "position": [0, 0.6, 0], "behaviours": [shape("Box", BODY, color)]},
            {"name": "Cabin", "position": [0, 1.25, -0.3], "behaviours": [cabin(index, color)]},
            {"name": "Windscreen", "position": [0, 1.25, 0.62],
             "behaviours": [shape("Box", [1.5, 0.45, 0.05], "#9fd3ff")]},
            wheel("Wheel_FL", -1.0, 1.3),
            wheel("Wheel_FR", 1.0, 1.3),
            wheel("Wheel_RL", -1.0, -1.3),
            wheel("Wheel_RR", 1.0, -1.3),
            {"name": "Number", "position": [0, 1.66, -0.3], "rotation": [90, 0, 0],
             "behaviours": [{"type": "Label", "text": str(number), "color": trim, "height": 0.8}]},
        ] + markings(index, trim),
    }


def sound_manager():
    """The sound manager: music, effects, the motor loop, and three spare sources for effects that
    overlap."""
    sources = [{"type": "AudioSource", "volume": 0.5}, {"type": "AudioSource", "volume": 0.8},
               {"type": "AudioSource", "volume": 0.6, "loop": True}]
    sources += [{"type": "AudioSource", "volume": 0.8} for _ in range(3)]
    return {"name": "SoundManager", "behaviours": [{"type": "SoundManager"}] + sources}


def ui(kind, name, anchor, size, offset=(0, 0), active=True, children=None, **fields):
    """A widget; anchors are fractions of the screen, offsets and sizes pixels of a 1080 x 1920
    portrait screen."""
    b = {"type": kind, "anchor": list(anchor), "size": list(size), "offset": list(offset)}
    b.update(fields)
    o = {"name": name, "layer": "UI", "behaviours": [b]}
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    return o


def placed(widget, portrait, landscape=None, landscape_size=None):
    """Puts a widget at an offset from the screen's centre; on a landscape screen, at its own
    offset from the centre where one is given."""
    b = widget["behaviours"][0]
    b["anchor"], b["offset"] = [0.5, 0.5], list(portrait)
    if landscape is not None:
        b["landscapeAnchor"], b["landscapeOffset"] = [0.5, 0.5], list(landscape)
    if landscape_size is not None:
        b["landscapeSize"] = list(landscape_size)
    return widget


def settings_panel():
    """The settings: a toggle in the top right corner of every screen and the panel it opens. In
    portrait one column; in landscape the controls and volumes on the left, the player's
    choices on the right."""
    centre = (0.5, 0.5)
    gs = lambda method: [{"target": "GameSettings", "type": "GameSettings", "method": method}]
    choice = lambda method: [{"target": "GameSettings", "type": "InterfaceSettings",
                              "method": method}]
    label = lambda name, words, p, l: placed(
        ui("Text", name, centre, (700, 70), text=words, fontSize=44, color="#c8d2e6",
           raycastTarget=False), p, l)
    toggle = lambda name, method, p, l: placed(
        ui("Button", name, centre, (700, 144), label="", calls=choice(method)), p, l)
    left, right = -430, 430
    panel = ui("Image", "SettingsScreen", centre, (1080, 1920), active=False, color="#000000b8",
               order=60, stretch=True, children=[
                   placed(ui("Image", "Panel", centre, (940, 1840), color="#1e2a44"), (0, 0),
                          (0, 0), (1820, 1040)),
                   placed(ui("Text", "Title", centre, (800, 110), text="Settings", fontSize=80,
                             color="#ffffff", raycastTarget=False), (0, 820), (0, 450)),
                   label("ControlsLabel", "Controls", (0, 700), (left, 340)),
                   placed(ui("Dropdown", "InputDropdown", centre, (700, 144),
                             options=["Joystick", "Tilt", "Swipe"], order=62), (0, 600),
                          (left, 250)),
                   placed(ui("Text", "TiltUnavailable", centre, (800, 60), active=False,
                             text="Tilt is not available on this device", fontSize=42,
                             color="#ffb070", raycastTarget=False), (0, 490), (left, 150)),
                   label("MusicLabel", "Music", (0, 420), (left, 85)),
                   placed(ui("Slider", "MusicSlider", centre, (700, 144), minValue=0, maxValue=1,
                             value=0.5), (0, 320), (left, 0)),
                   label("SoundLabel", "Sound effects", (0, 200), (left, -115)),
                   placed(ui("Slider", "SoundSlider", centre, (700, 144), minValue=0, maxValue=1,
                             value=0.8), (0, 100), (left, -200)),
                   toggle("LeftHandedButton", "OnLeftHanded", (0, -80), (right, 290)),
                   toggle("InterfaceSizeButton", "OnInterfaceSize", (0, -254), (right, 116)),
                   toggle("ReducedMotionButton", "OnReducedMotion", (0, -428), (right, -58)),
                   toggle("VibrationButton", "OnVibration", (0, -602), (right, -232)),
                   placed(ui("Button", "CloseButton", centre, (420, 144), label="Close",
                             calls=gs("ToggleSettingsMenu")), (0, -790), (0, -425)),
               ])
    screen = "GameSettings/SettingsScreen"
    return {
        "name": "GameSettings",
        "behaviours": [{"type": "GameSettings",
                        "inputTypeDropdown": f"{screen}/InputDropdown",
                        "musicVolumeSlider": f"{screen}/MusicSlider",
                        "soundVolumeSlider": f"{screen}/SoundSlider",
                        "toggleSettingsButton": "GameSettings/SettingsButton",
                        "settingsScreen": screen,
                        "tiltUnavailable": f"{screen}/TiltUnavailable"},
                       {"type": "InterfaceSettings",
                        "leftHandedButton": f"{screen}/LeftHandedButton",
                        "interfaceSizeButton": f"{screen}/InterfaceSizeButton",
                        "reducedMotionButton": f"{screen}/ReducedMotionButton",
                        "vibrationButton": f"{screen}/VibrationButton"}],
        "children": [
            ui("Button", "SettingsButton", (1, 1), CORNER_SIZE,
               (-CORNER_OFFSET[0], CORNER_OFFSET[1]), label="Settings", order=70),
            panel,
        ],
    }


def managers():
    """The managers that live as long as the application: ads, sound and the settings."""
    # One top-level object: whichever manager registers first keeps the whole tree across scenes.
    # Paths in a template start below its root.
    root = {"name": "Managers", "children": [
        {"name": "BuildSettings", "behaviours": [{"type": "BuildSettings", "testAds": True}]},
        {"name": "MenuNavigator", "behaviours": [{"type": "MenuNavigator"}]},
        sound_manager(),
        settings_panel(),
    ]}
    return root


def write(path, obj):
    target = ROOT / (path + ".json")
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_text(json.dumps(obj, indent=2) + "\n")


def main():
    for index, (number, color, trim) in enumerate(LEVELS):
        write(f"Cars/Car{number}", car(index, number, color, trim))

    # The player's first model: the level-2 car without the traffic's behaviours or volume; the
    # player's own object carries the volume and the tweens.
    number, color, trim = LEVELS[0]
    model = car(0, number, color, trim)
    model["name"] = "PlayerCar"
    model["layer"] = "Player"
    model["behaviours"] = []
    write("Player/PlayerCar", model)

    # The start screen's showcase: each level's model without the traffic's behaviours.
    for index, (number, color, trim) in enumerate(LEVELS):
        model = car(index, number, color, trim)
        model["layer"] = "Default"
        model["behaviours"] = []
        write(f"Showcase/Car{number}", model)

    write("Shell/Managers", managers())

    # Large enough to pick out a car of the player's level a long way up the road.
    write("FX/Highlight", {
        "name": "Highlight",
        # Above the car's number, which is drawn over the roof.
        "position": [0, 3.6, 0],
        "behaviours": [
            shape("Cylinder", [1.8, 0.12, 1.8], "#7cff6b"),
            {"type": "TweenAnimator", "tweens": [
                {"id": "bob", "kind": "Move", "amount": [0, 0.3, 0], "duration": 0.6,
                 "ease": "InOutSine", "loops": -1, "yoyo": True, "autoPlay": True}]},
        ],
        "children": [
            {"name": "Arrow", "position": [0, -0.5, 0], "rotation": [180, 0, 0],
             "behaviours": [shape("Wedge", [1.1, 0.8, 0.6], "#7cff6b")]},
        ],
    })

    rotate = {"type": "TweenAnimator", "tweens": [
        {"id": "rotate", "kind": "Spin", "amount": [0, 120, 0]}]}

    write("Obstacles/Barrier", {
        "name": "Barrier", "layer": "RoadObject",
        "behaviours": [{"type": "BoxCollider", "size": [2.4, 1.2, 1.0], "center": [0, 0.6, 0]},
                       {"type": "SimpleObstacle"}],
        "children": [
            {"name": "Block", "position": [0, 0.5, 0],
             "behaviours": [shape("Box", [2.4, 1.0, 0.8], "#d9d9d9")]},
            {"name": "StripeL", "position": [-0.6, 0.55, 0.41],
             "behaviours": [shape("Box", [0.4, 0.8, 0.02], "#e8553f")]},
            {"name": "StripeR", "position": [0.6, 0.55, 0.41],
             "behaviours": [shape("Box", [0.4, 0.8, 0.02], "#e8553f")]},
        ],
    })
    write("Obstacles/Oil", {
        "name": "Oil", "layer": "RoadObject",
        "behaviours": [{"type": "BoxCollider", "size": [2.6, 0.6, 2.6], "center": [0, 0.3, 0]},
                       {"type": "OilObstacle"}],
        "children": [
            {"name": "Puddle", "position": [0, 0.02, 0],
             "behaviours": [shape("Cylinder", [2.6, 0.02, 2.2], "#101014")]},
            {"name": "Sheen", "position": [0.3, 0.04, 0.2],
             "behaviours": [shape("Cylinder", [0.9, 0.01, 0.6], "#3b2f5c")]},
        ],
    })
    write("Obstacles/Spikes", {
        "name": "Spikes", "layer": "RoadObject",
        "behaviours": [{"type": "BoxCollider", "size": [2.6, 0.6, 0.8], "center": [0, 0.3, 0]},
                       {"type": "SpikeObstacle"}],
        "children": [{"name": "Strip", "position": [0, 0.05, 0],
                      # A warning yellow strip, so the spikes read against the asphalt.
                      "behaviours": [shape("Box", [2.6, 0.1, 0.7], "#f5c542")]}] + [
            {"name": f"Spike{i + 1}", "position": [-1.1 + i * 0.44, 0.35, 0],
             "behaviours": [shape("Wedge", [0.36, 0.55, 0.4], "#e6e6ee")]} for i in range(6)],
    })

    write("Weapons/RocketLauncher", {
        "name": "RocketLauncher",
        "behaviours": [{"type": "Weapon", "damageRange": 60, "fireThrough": False,
                        "damageRadius": 3, "shotCount": 5, "cooldown": 0.6, "lifetime": 25,
                        "projectileTemplate": "Prefabs/Weapons/Rocket"}],
        "children": [
            {"name": "Base", "position": [0, 0.1, 0],
             "behaviours": [shape("Box", [0.9, 0.2, 0.9], "#3a3a3a")]},
            {"name": "Tube", "position": [0, 0.35, 0.2], "rotation": [90, 0, 0],
             "behaviours": [shape("Cylinder", [0.35, 1.4, 0.35], "#6b8e23")]},
        ],
    })
    # The rocket's volume reaches down to the road, so it meets oil and spikes as well as cars;
    # it leaves the muzzle ahead of the player's own volume so that it does not burst on its own
    # car.
    write("Weapons/Rocket", {
        "name": "Rocket", "tag": "Projectile", "layer": "Projectile",
        "behaviours": [
            {"type": "Body", "mass": 0.25},
            {"type": "BoxCollider", "size": [0.8, 2.4, 1.4], "center": [0, -0.6, 0]},
            {"type": "Projectile", "destroyAfter": 3, "rigidBody": ".", "force": 1000,
             "afterEffectTemplate": "Prefabs/FX/Explosion"},
        ],
        # Large for a rocket, with a flame and a smoke trail, so a shot reads on a phone.
        "children": [
            {"name": "Body", "rotation": [90, 0, 0],
             "behaviours": [shape("Cylinder", [0.45, 1.4, 0.45], "#e8553f")]},
            {"name": "Nose", "position": [0, 0, 0.8],
             "behaviours": [shape("Sphere", [0.45, 0.45, 0.6], "#f2f2f2")]},
            {"name": "Flame", "position": [0, 0, -0.95],
             "behaviours": [shape("Sphere", [0.55, 0.55, 0.9], "#ffd23f")]},
        ] + [{"name": f"Trail{i + 1}", "position": [0, 0.1 * i, -1.6 - 0.7 * i],
              "behaviours": [shape("Sphere", [0.5 + 0.2 * i] * 3, "#c8c8c8" + ["b0", "80", "50"][i])]}
             for i in range(3)],
    })
    # The blast takes every car its volume touches off the road, as the rocket does.
    write("FX/Explosion", {
        "name": "Explosion", "tag": "Projectile", "layer": "Projectile",
        "behaviours": [
            {"type": "BoxCollider", "size": [5, 2.5, 5], "center": [0, 1, 0]},
            {"type": "AfterEffect", "effectDuration": 1.5},
        ],
        # A bright flash that swells and is gone within a second; the glow is see-through, so the
        # cars behind it stay in view.
        "children": [
            {"name": "Burst", "position": [0, 1, 0],
             "behaviours": [shrink(0.0, 0.25, amount=1.2, ease="OutQuad")],
             "children": [
                 {"name": "Fireball",
                  "behaviours": [shape("Sphere", [1.5, 1.5, 1.5], "#ff8c1a90"),
                                 shrink(0.2, 0.5)]},
                 {"name": "Core",
                  "behaviours": [shape("Sphere", [0.8, 0.8, 0.8], "#fff27ae0"), shrink(0.0, 0.4)]},
             ]},
            {"name": "Glow", "position": [0, 1.2, 0],
             "behaviours": [shape("Sphere", [4.0, 2.6, 4.0], "#ffb34755"), shrink(0.1, 0.6)]},
        ] + [{"name": f"Debris{i + 1}", "position": p, "rotation": [30 * i, 45 * i, 0],
              "behaviours": [shape("Box", [0.5, 0.3, 0.4], "#3a3a3a"), shrink(0.3, 0.6)]}
             for i, p in enumerate([[-2.2, 2.4, 0.5], [2.0, 2.8, -0.6], [0.6, 3.4, 1.8],
                                    [-1.0, 3.0, -1.9]])],
    })
    write("Perks/WeaponBox", {
        "name": "WeaponBox", "layer": "RoadObject",
        "behaviours": [{"type": "BoxCollider", "size": [1.4, 1.4, 1.4], "center": [0, 0.7, 0]},
                       {"type": "WeaponBox", "movesInFlow": True,
                        "weaponTemplate": "Prefabs/Weapons/RocketLauncher"},
                       rotate],
        "children": [
            {"name": "Crate", "position": [0, 0.7, 0],
             "behaviours": [shape("Box", [1.1, 1.1, 1.1], "#6b8e23")]},
            {"name": "Rocket", "position": [0, 0.7, 0.56], "rotation": [90, 0, 0],
             "behaviours": [shape("Cylinder", [0.3, 0.8, 0.3], "#e8553f")]},
        ],
    })
    write("Perks/SlowTime", {
        "name": "SlowTime", "layer": "RoadObject",
        "behaviours": [{"type": "BoxCollider", "size": [1.4, 1.6, 1.4], "center": [0, 0.8, 0]},
                       {"type": "SlowTimePerk", "movesInFlow": True, "duration": 5},
                       rotate],
        "children": [
            {"name": "Top", "position": [0, 1.2, 0],
             "behaviours": [shape("Wedge", [0.9, 0.6, 0.9], "#2fb8d9")]},
            {"name": "Bottom", "position": [0, 0.5, 0], "rotation": [180, 0, 0],
             "behaviours": [shape("Wedge", [0.9, 0.6, 0.9], "#2fb8d9")]},
            {"name": "Ring", "position": [0, 0.85, 0],
             "behaviours": [shape("Cylinder", [1.2, 0.08, 1.2], "#f5d547")]},
        ],
    })


if __name__ == "__main__":
    main()
