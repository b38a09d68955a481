#!/usr/bin/env python3
"""Writes the templates of the traffic cars, the highlight marker, the obstacles and the pick-ups
under content/Prefabs. Each car level has its own colour and also its own cabin shape and
markings, so the levels read apart without colour too. Run it again after changing it; the
output is committed."""

import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2] / "content" / "Prefabs"

# Level index -> (number, body colour). The colours stay at least 20 apart (CIELAB) for every
# pair of levels in normal vision and under simulated protanopia, deuteranopia and tritanopia;
# the shape family and the stripes below tell the levels apart without colour at all.
LEVELS = [
    (2, "#dde5db"),
    (4, "#f6d649"),
    (8, "#ca7c00"),
    (16, "#ed274a"),
    (32, "#dc3b8c"),
    (64, "#bf80ff"),
    (128, "#0149ba"),
    (256, "#44b2ce"),
    (512, "#5cff9d"),
    (1024, "#663d07"),
    (2048, "#0f1624"),
]


def trim_for(color):
    """Dark markings and number on a light body, light ones on a dark body."""
    r, g, b = (int(color[i:i + 2], 16) / 255 for i in (1, 3, 5))
    return "#1e2a44" if 0.299 * r + 0.587 * g + 0.114 * b > 0.55 else "#f2f2f2"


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


GLASS = "#7fa6c8"
HEADLIGHT = "#fff4cc"
TAILLIGHT = "#ff2b2b"
# Levels in groups of three share a shape family, read from behind and above at any distance:
# a tall hatchback, a saloon with a ridged roof, a low sports car with a wing, a van.
FAMILIES = ["hatchback", "saloon", "sports", "van"]


def family(index):
    return FAMILIES[min(index // 3, len(FAMILIES) - 1)]


def part(name, position, behaviour, rotation=None):
    p = {"name": name, "position": position, "behaviours": [behaviour]}
    if rotation:
        p["rotation"] = rotation
    return p


def glowing(kind, size, color):
    b = shape(kind, size, color)
    b["glow"] = True
    return b


def stripes(index, trim, roof_y, roof_z, roof_length):
    """One, two or three stripes along the roof, by the level's place in its family."""
    count = index % 3 + 1
    return [part(f"Stripe{s + 1}", [(s - (count - 1) / 2) * 0.42, roof_y, roof_z],
                 shape("Box", [0.22, 0.03, roof_length], trim)) for s in range(count)]


def body_parts(index, color, trim):
    """The family's cabin, roof and extras above the common body."""
    kind = family(index)
    if kind == "hatchback":
        return [part("Cabin", [0, 1.32, -0.45], shape("Box", [1.7, 0.72, 2.0], GLASS)),
                part("Roof", [0, 1.72, -0.5], shape("Box", [1.76, 0.1, 1.9], color))] + \
            stripes(index, trim, 1.785, -0.5, 1.8)
    if kind == "saloon":
        return [part("Cabin", [0, 1.25, -0.2], shape("Box", [1.66, 0.56, 1.9], GLASS)),
                part("Roof", [0, 1.72, -0.2], shape("Wedge", [1.72, 0.42, 1.8], color))] + \
            stripes(index, trim, 1.05, 1.3, 1.2)
    if kind == "sports":
        return [part("Cabin", [0, 1.22, -0.1], shape("Wedge", [1.75, 0.5, 2.3], GLASS)),
                part("WingPostL", [-0.6, 1.2, -1.75], shape("Box", [0.1, 0.4, 0.2], trim)),
                part("WingPostR", [0.6, 1.2, -1.75], shape("Box", [0.1, 0.4, 0.2], trim)),
                part("Wing", [0, 1.42, -1.8], shape("Box", [2.1, 0.08, 0.5], color))] + \
            stripes(index, trim, 1.05, 1.2, 1.4)
    return [part("Cabin", [0, 1.3, 1.05], shape("Box", [1.8, 0.7, 1.0], GLASS)),
            part("Cargo", [0, 1.6, -0.55], shape("Box", [1.96, 1.3, 2.9], color))] + \
        stripes(index, trim, 2.265, -0.55, 2.8)


def label_height(index):
    # The number sits on top of the family's highest point.
    return {"hatchback": 1.82, "saloon": 1.98, "sports": 1.5, "van": 2.32}[family(index)]


def car(index, number, color):
    trim = trim_for(color)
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
            wheel("Wheel_FL", -1.0, 1.3),
            wheel("Wheel_FR", 1.0, 1.3),
            wheel("Wheel_RL", -1.0, -1.3),
            wheel("Wheel_RR", 1.0, -1.3),
            part("Headlights", [0, 0.72, 2.01], glowing("Box", [1.7, 0.2, 0.04], HEADLIGHT)),
            part("Taillights", [0, 0.78, -2.01], glowing("Box", [1.8, 0.18, 0.04], TAILLIGHT)),
            {"name": "Number", "position": [0, label_height(index), -0.3], "rotation": [90, 0, 0],
             "behaviours": [{"type": "Label", "text": str(number), "color": trim, "height": 0.8}]},
        ] + body_parts(index, color, trim),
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


WARNING_RED = "#e8202a"
WARNING_WHITE = "#f7f7f2"
WARNING_ORANGE = "#ff7a00"


def barrier():
    """A road-works board on legs, red and white chevrons on the face the player drives at (the
    near, -z side) and a lamp on each end: no car is shaped or painted like it."""
    stripes = [part(f"Chevron{i + 1}", [-0.9 + i * 0.6, 0.85, -0.12],
                    shape("Box", [0.26, 0.95, 0.02], WARNING_RED), rotation=[0, 0, 40])
               for i in range(4)]
    legs = [part(f"Leg{'L' if x < 0 else 'R'}", [x, 0.2, 0], shape("Box", [0.14, 0.4, 0.5],
                                                                   "#3a3a3a")) for x in (-1.0, 1.0)]
    lamps = [part(f"Lamp{'L' if x < 0 else 'R'}", [x, 1.42, 0],
                  glowing("Sphere", [0.28, 0.28, 0.28], WARNING_ORANGE)) for x in (-1.05, 1.05)]
    return {
        "name": "Barrier", "layer": "RoadObject",
        "behaviours": [{"type": "BoxCollider", "size": [2.4, 1.2, 1.0], "center": [0, 0.6, 0]},
                       {"type": "SimpleObstacle"}],
        "children": [part("Board", [0, 0.85, 0], shape("Box", [2.4, 0.9, 0.2], WARNING_WHITE))]
        + stripes + legs + lamps,
    }


def spikes():
    """A yellow and black strip of steel teeth with an orange post at each end."""
    teeth = [part(f"Spike{i + 1}", [-1.1 + i * 0.44, 0.35, 0],
                  shape("Wedge", [0.36, 0.55, 0.4], "#e6e6ee")) for i in range(6)]
    bands = [part(f"Band{i + 1}", [-1.05 + i * 0.7, 0.105, -0.2],
                  shape("Box", [0.3, 0.02, 0.3], "#1b1b1b")) for i in range(4)]
    posts = [part(f"Post{'L' if x < 0 else 'R'}", [x, 0.45, 0],
                  shape("Cylinder", [0.22, 0.9, 0.22], WARNING_ORANGE)) for x in (-1.45, 1.45)]
    return {
        "name": "Spikes", "layer": "RoadObject",
        "behaviours": [{"type": "BoxCollider", "size": [2.6, 0.6, 0.8], "center": [0, 0.3, 0]},
                       {"type": "SpikeObstacle"}],
        # A warning yellow strip, so the spikes read against the asphalt.
        "children": [part("Strip", [0, 0.05, 0], shape("Box", [2.6, 0.1, 0.7], "#f5c542"))]
        + bands + teeth + posts,
    }


def write(path, obj):
    target = ROOT / (path + ".json")
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_text(json.dumps(obj, indent=2) + "\n")


def main():
    for index, (number, color) in enumerate(LEVELS):
        write(f"Cars/Car{number}", car(index, number, color))

    # The player's first model: the level-2 car without the traffic's behaviours or volume; the
    # player's own object carries the volume and the tweens.
    number, color = LEVELS[0]
    model = car(0, number, color)
    model["name"] = "PlayerCar"
    model["layer"] = "Player"
    model["behaviours"] = []
    write("Player/PlayerCar", model)

    # The start screen's showcase: each level's model without the traffic's behaviours.
    for index, (number, color) in enumerate(LEVELS):
        model = car(index, number, color)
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

    write("Obstacles/Barrier", barrier())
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
    write("Obstacles/Spikes", spikes())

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
