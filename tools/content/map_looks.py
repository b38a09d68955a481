"""How each map looks and feels: its sky and light, its roadside, the player's own trim and the
effects of merges, crashes, pick-ups and speed-ups. make_maps.py dresses every map scene with
these; the road, its lanes and the run's values stay make_maps.py's."""

TILE_LENGTH = 40


def shape(kind, size, color, **extra):
    b = {"type": "Shape", "kind": kind, "size": size, "color": color}
    b.update(extra)
    return b


def part(name, position, behaviour, children=None, rotation=None):
    p = {"name": name, "position": position, "behaviours": [behaviour]}
    if children:
        p["children"] = children
    if rotation:
        p["rotation"] = rotation
    return p


def glow(kind, size, color):
    return shape(kind, size, color, glow=True)


# One look per map, in map order, matching its name and description.
THEMES = {
    # A summer day in the fields: wheat, round trees and farmhouses.
    "Map1": {"sky": "#a9d4f5", "fog": [45, 190], "sun": [-0.35, 0.85, -0.4], "sunStrength": 0.56,
             "ambient": 0.34, "skyLight": 0.24, "road": "#3a3a40",
             "verge": ["#5c9a3c", "#63a341"], "field": "#e3c45a", "crown": "#2e7d32",
             "trunk": "#6b4423", "tree": "round", "house": ["#d9c7a6", "#a83a2c"],
             "lamp": None},
    # A spring morning among houses with gardens and blossom.
    "Map2": {"sky": "#7fb8ec", "fog": [55, 200], "sun": [0.4, 0.8, -0.45], "sunStrength": 0.55,
             "ambient": 0.36, "skyLight": 0.24, "road": "#45454c",
             "verge": ["#86c35a", "#7dbb52"], "field": "#3f7f3a", "crown": "#f2a7c8",
             "trunk": "#6b4423", "tree": "round", "house": ["#f1efe6", "#3f6fa8"],
             "lamp": "#d8d8d0"},
    # An overcast afternoon between concrete and noise walls.
    "Map3": {"sky": "#b7bcc4", "fog": [45, 175], "sun": [-0.2, 0.9, -0.3], "sunStrength": 0.32,
             "ambient": 0.48, "skyLight": 0.24, "road": "#404046",
             "verge": ["#8d9093", "#86898c"], "field": "#6f7377", "crown": "#4e6b45",
             "trunk": "#5a4a3a", "tree": "round", "house": ["#9fa3a8", "#6c7075"],
             "lamp": "#ece7c8", "wall": "#a7abb0"},
    # An autumn evening in the old town: brick, ochre and copper trees, the lamps already lit.
    "Map4": {"sky": "#f2b98a", "fog": [45, 180], "sun": [0.6, 0.45, -0.65], "sunStrength": 0.62,
             "ambient": 0.3, "skyLight": 0.2, "road": "#4a3f3a",
             "verge": ["#8a6a4a", "#80634a"], "field": "#b5651d", "crown": "#d9822b",
             "trunk": "#4a3020", "tree": "round", "house": ["#b4553a", "#5a2e22"],
             "lamp": "#ffd27a"},
    # A misty morning on the quay: water on one side, containers and cranes on the other.
    "Map5": {"sky": "#c9d6dc", "fog": [35, 150], "sun": [-0.3, 0.8, -0.5], "sunStrength": 0.4,
             "ambient": 0.42, "skyLight": 0.26, "road": "#3d4044",
             "verge": ["#7d8288", "#767b81"], "field": "#2f6f8f", "crown": "#3d6b4a",
             "trunk": "#5a4a3a", "tree": "crane", "house": ["#d9472b", "#2f7fbf"],
             "lamp": "#e6e6e0", "water": "#2f6f8f"},
    # Dusk on the motorway: dry grass, guard rails and a low orange sun ahead.
    "Map6": {"sky": "#e89a6c", "fog": [50, 190], "sun": [0.1, 0.3, 0.95], "sunStrength": 0.5,
             "ambient": 0.34, "skyLight": 0.18, "road": "#3b3940",
             "verge": ["#b59a55", "#a98f4e"], "field": "#8f7a3e", "crown": "#5b6b3a",
             "trunk": "#4a3a2a", "tree": "round", "house": ["#6b5a7a", "#3e3450"],
             "lamp": "#ffcf8a", "rail": "#c9ccd0"},
    # Night: a dark sky, lit windows and street lamps, the cars' lights on.
    "Map7": {"sky": "#0c1430", "fog": [40, 165], "sun": [-0.2, 0.9, 0.3], "sunStrength": 0.22,
             "ambient": 0.52, "skyLight": 0.1, "road": "#2a2b33",
             "verge": ["#1b2a22", "#1e2e25"], "field": "#142019", "crown": "#16301f",
             "trunk": "#2a2018", "tree": "round", "house": ["#2a2f45", "#1a1e2e"],
             "lamp": "#ffe6a0", "windows": "#ffd86b", "night": True},
    # Winter on the last road: snow, pines and a cold white sky.
    "Map8": {"sky": "#e6eef5", "fog": [50, 190], "sun": [-0.4, 0.75, -0.5], "sunStrength": 0.5,
             "ambient": 0.42, "skyLight": 0.24, "road": "#45474f",
             "verge": ["#f4f7fb", "#eef2f7"], "field": "#dfe7ef", "crown": "#1f4a34",
             "trunk": "#4a3a2a", "tree": "pine", "house": ["#7a4a3a", "#f4f7fb"],
             "lamp": "#fff3c8"},
}


def atmosphere(theme):
    return {"name": "Atmosphere", "behaviours": [{
        "type": "Atmosphere", "skyColor": theme["sky"], "fogStart": theme["fog"][0],
        "fogEnd": theme["fog"][1], "sunDirection": theme["sun"],
        "sunStrength": theme["sunStrength"], "ambient": theme["ambient"],
        "skyLight": theme["skyLight"]}]}


def tree(theme, name, x, z):
    if theme["tree"] == "pine":
        crown = [part(f"Crown{i + 1}", [0, 2.2 + i * 1.3, 0],
                      shape("Sphere", [2.6 - i * 0.8, 1.8, 2.6 - i * 0.8], theme["crown"]))
                 for i in range(2)]
        return {"name": name, "position": [x, 0, z], "children": [
            part("Trunk", [0, 1.0, 0], shape("Cylinder", [0.45, 2.0, 0.45], theme["trunk"]))]
            + crown}
    if theme["tree"] == "crane":
        return {"name": name, "position": [x, 0, z], "children": [
            part("Tower", [0, 6, 0], shape("Box", [0.8, 12, 0.8], "#f2b705")),
            part("Jib", [-x / abs(x) * 3, 11.5, 0], shape("Box", [8, 0.6, 0.6], "#f2b705"))]}
    return {"name": name, "position": [x, 0, z], "children": [
        part("Trunk", [0, 1.2, 0], shape("Cylinder", [0.5, 2.4, 0.5], theme["trunk"])),
        part("Crown", [0, 3.4, 0], shape("Sphere", [2.6, 2.8, 2.6], theme["crown"]))]}


def house(theme, side, index):
    wall, roof = theme["house"]
    children = [part("Roof", [0, 3.4, 0], shape("Wedge", [9, 1.8, 11], roof))]
    if theme.get("windows"):
        children += [part(f"Window{k + 1}", [-side * 4.02, 0.6 - k * 1.6, -2 + k * 3],
                          glow("Box", [0.05, 0.9, 1.4], theme["windows"])) for k in range(2)]
    if theme["tree"] == "crane":
        # Containers on the quay, stacked two high.
        return part(f"House{side}", [side * 28, 1.3, 4], shape("Box", [3, 2.6, 12], wall),
                    children=[part("Upper", [0, 2.6, 1], shape("Box", [3, 2.6, 10], roof))])
    return part(f"House{side}", [side * 30, 2.5, 4], shape("Box", [8, 5, 10], wall),
                children=children)


def lamp(theme, side):
    light = theme["lamp"]
    head = glow("Box", [1.6, 0.2, 0.4], light) if theme.get("night") or light in (
        "#ffd27a", "#ffcf8a") else shape("Box", [1.6, 0.2, 0.4], light)
    children = [part("Post", [0, 2.5, 0], shape("Cylinder", [0.2, 5, 0.2], "#7a7a7a")),
                part("Light", [-side * 0.8, 5, 0], head)]
    if theme.get("night"):
        # The pool of light on the verge and the road's edge, outside the lanes.
        children.append(part("Pool", [-side * 2.2, 0.04, 0],
                             glow("Cylinder", [4.5, 0.02, 4.5], "#ffe6a040")))
    return {"name": f"Lamp{side}", "position": [side * 16.5, 0, 0], "children": children}


def side_extra(theme, side):
    """What runs along a map's roadside: a field, a wall, water or a rail."""
    if theme.get("water") and side < 0:
        return part("Water", [side * 34, -0.2, 0],
                    shape("Box", [36, 0.1, TILE_LENGTH + 4], theme["water"]))
    if theme.get("wall"):
        return part(f"Wall{side}", [side * 17.6, 1.6, 0],
                    shape("Box", [0.4, 3.2, TILE_LENGTH + 2], theme["wall"]))
    if theme.get("rail"):
        return part(f"Rail{side}", [side * 15.8, 0.7, 0],
                    shape("Box", [0.2, 0.35, TILE_LENGTH + 2], theme["rail"]))
    return part(f"Field{side}", [side * 33, 0.0, 0],
                shape("Box", [9, 0.12, TILE_LENGTH + 4], theme["field"]))


def roadside_tile_object(index, z, parts):
    """The recycled tile that carries a stretch of roadside, plain or themed."""
    # The tile itself stands at height 0; its ground is level with the road's top.
    for p in parts:
        p["position"][1] += 0.5
    return {
        "name": f"Tile{index + 1}", "layer": "Roadside", "position": [0, 0, z],
        "behaviours": [{"type": "BoxCollider", "size": [40, 2, TILE_LENGTH], "center": [0, 1, 0]},
                       {"type": "Environement", "triggerTag": "RoadsideEnd"}],
        "children": parts,
    }


def themed_tile(index, z, theme):
    """A stretch of one map's roadside on both sides of the road, as the plain tile lays it out:
    verge, trees, a building on every third tile, a lamp, and the map's own strip beside."""
    parts = []
    for side in (-1, 1):
        parts.append(part(f"Verge{'L' if side < 0 else 'R'}", [side * 26, -0.06, 0],
                          shape("Box", [22, 0.1, TILE_LENGTH + 4], theme["verge"][index % 2])))
        parts.append(side_extra(theme, side))
        for k in range(3):
            if theme["tree"] == "crane" and (k != 1 or side < 0):
                continue
            x = side * (18 + ((index * 7 + k * 5) % 9))
            zz = -15 + k * 14 + (index * 3) % 5
            parts.append(tree(theme, f"Tree{side}{k}", x, zz))
        if (index + (side > 0)) % 3 == 0 and not (theme.get("water") and side < 0):
            parts.append(house(theme, side, index))
        if theme["lamp"]:
            parts.append(lamp(theme, side))
    return roadside_tile_object(index, z, parts)


def player_trim():
    """The player's own car reads apart from every traffic car of its level in any map: a cyan
    underglow, glowing side rails and a chevron over the roof. They sit on the player's object,
    so they stay when a merge swaps the model."""
    cyan = "#2ef2ff"
    return {"name": "Trim", "children": [
        part("Underglow", [0, 0.04, 0], glow("Box", [2.9, 0.02, 4.9], cyan + "90")),
        part("RailL", [-1.06, 0.32, 0], glow("Box", [0.1, 0.14, 4.1], cyan)),
        part("RailR", [1.06, 0.32, 0], glow("Box", [0.1, 0.14, 4.1], cyan)),
        part("Chevron", [0, 3.0, 0.4], glow("Wedge", [1.3, 0.18, 1.1], cyan),
             rotation=[90, 0, 0]),
    ]}


def player_effects():
    """The merge's number and burst, the pick-up's name and the speed-up's streaks: hidden until
    the car's events show them."""
    shrink = {"type": "TweenAnimator", "tweens": [
        {"id": "burst", "kind": "Scale", "amount": [-1, -1, -1], "duration": 0.6,
         "ease": "InQuad", "autoPlay": True},
        {"id": "fly", "kind": "Move", "amount": [0, 2.5, 0], "duration": 0.6, "ease": "OutQuad",
         "autoPlay": True}]}
    pieces = [{"name": f"Piece{i + 1}", "position": [2.2 * dx, 1.2 + 0.6 * (i % 3), 2.6 * dz],
               "behaviours": [glow("Sphere", [0.7, 0.7, 0.7], "#ffffff"), shrink]}
              for i, (dx, dz) in enumerate([(-1, 0.6), (1, 0.6), (-0.7, -0.4), (0.7, -0.4),
                                            (0, 1), (-1.2, 0), (1.2, 0), (0, -0.8)])]
    ring = part("Ring", [0, 0.2, 0], glow("Cylinder", [5.5, 0.05, 5.5], "#ffffff80"))
    streak = {"type": "TweenAnimator", "tweens": [
        {"id": "rush", "kind": "Move", "amount": [0, 0, -26], "duration": 0.35, "ease": "Linear",
         "loops": -1, "autoPlay": True}]}
    # Beside the road and over it, clear of the lanes' traffic.
    lines = [{"name": f"Line{i + 1}", "position": [x, y, 14 + 4 * (i % 3)],
              "behaviours": [glow("Box", [0.3, 0.3, 9], "#ffffffc0"), streak]}
             for i, (x, y) in enumerate([(-12.8, 2), (12.8, 2.5), (-14, 4.5), (14, 4),
                                         (-12.5, 6.5), (12.5, 7), (-6, 8.5), (6, 9)])]
    # The merge's number rises over the car; a pick-up's name sits low over its tail, clear of
    # the rockets it names leaving the front.
    label = lambda name, y, z: {"name": name, "position": [0, y, z], "active": False,
                             "behaviours": [{"type": "Label", "text": "", "color": "#ffffff",
                                             "height": 1.3}]}
    return [
        {"name": "MergeBurst", "active": False, "children": [ring] + pieces},
        label("MergePopUp", 4.2, 0.5),
        label("PickUpLabel", 2.0, -2.6),
        {"name": "SpeedLines", "active": False, "children": lines},
    ]


def crash_feedback():
    return {"name": "CrashFeedback", "behaviours": [{
        "type": "FeedbackPlayer", "shakeAmplitude": 0.6, "shakeDuration": 0.45,
        "flashColor": "#ff1a1acc", "flashDuration": 0.5, "edgeFlash": True}]}


def dress_player(player):
    player["children"] += [player_trim()] + player_effects()


def dressed(scene, theme):
    """A map scene with its look: the map's sky and light, its road's tone, the player's trim
    and the events' effects. The merge's flash is a soft one in the new level's colour."""
    for o in scene["objects"]:
        if o.get("name") == "Player":
            dress_player(o)
        elif o.get("name") == "Post-process Volume":
            o["behaviours"][0].update({"shakeAmplitude": 0.12, "shakeDuration": 0.25,
                                       "flashColor": "#ffffff40", "flashDuration": 0.3})
        elif o.get("name") == "Road" and theme:
            o["behaviours"][0]["color"] = theme["road"]
    scene["objects"].append(crash_feedback())
    if theme:
        scene["objects"].append(atmosphere(theme))
    return scene

# The benchmarks' stress map drives through the first map's look.
THEMES["Stress"] = THEMES["Map1"]
