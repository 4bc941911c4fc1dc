#!/usr/bin/env python3
"""Writes every book page's own scene: assets/Resources/Prefabs/ARContent/Pages/<target>.json.

A page scene is a pop-up book on the paper: standing cards of the page's characters and things
(pictures from `pb_book cards`), lights, particles and projectors, a banner over the camera view
with the page's greeting, task and goodbye (keys of texts.csv), and one animation state machine
("Story") that plays the introduction (the cards fold up), the play and the ending (the cast
bows, sparkles, the goodbye). Behaviours are named by type with their fields. Page 17's gift
game is the one of Prefabs/ARContent/Play/GiftGame, taken from that template.

The loader puts a page's content at (0, -d, 0) on the page (d from its offset table) and page
17's at three times the size; each scene's root takes that back so the scene stands on the
middle of the page.

    tools/pages/make_pages.py [assets/Resources/Prefabs/ARContent/Pages]
    tools/pages/make_pages.py --tour      # writes scripts/tour.json
    tools/pages/make_pages.py --table     # prints the README's page table
"""
import copy
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
CONTENT = os.path.join(ROOT, "assets", "Resources", "Prefabs", "ARContent")

# The loader's offsets, as the content command has them.
OFFSETS = {
    "ARmerker0": 0, "game_sound": 0.3, "marker001": 0.11, "marker002": 0.8, "marker003": 0.3,
    "marker004": 0.15, "marker005": 0.55, "marker006": 0.4, "marker007": 0.25, "marker008": 0,
    "marker009": 0.11, "marker010": 0.15, "marker011": 0.24, "marker012": 0.35,
    "marker013": 0.35, "marker014": 0.47, "marker015": 0.13, "marker016": 0.23,
    "marker017": 0.29, "Brightmoor_markers_01": 0.41, "Brightmoor_markers_02": 0.57,
    "Brightmoor_markers_03": 0.57, "Brightmoor_markers_04": 0.45, "Brightmoor_markers_05": 0.8,
    "Brightmoor_markers_06": 0.42, "Brightmoor_markers_07": 0.83, "Brightmoor_markers_08": 0.29,
    "Brightmoor_markers_09": 0.65, "Brightmoor_markers_10": 0.3, "Brightmoor_markers_11": 0.5,
    "Brightmoor_markers_12": 0.45, "Brightmoor_markers_13": 0.55, "Brightmoor_markers_14": 0.27,
    "Brightmoor_markers_15": 0.5, "Brightmoor_markers_16": 0.5, "Brightmoor_markers_17": 0.4,
    "Brightmoor_markers_18": 0.55,
}
PAGES = ["ARmerker0", "game_sound"] + ["marker%03d" % i for i in range(1, 18)] + [
    "Brightmoor_markers_%02d" % i for i in range(1, 19)]
# The book draws page n (from 1) in theme (n - 1) mod 9.
THEMES = ["meadow", "sea", "toys", "night", "farm", "shapes", "town", "forest", "party"]

# Light, sky tint and the ambient particles of each theme.
LOOK = {
    "meadow": {"sun": "#FFF0CC", "sunI": 0.7, "pond": "#5BB8F2", "motes": "butterflies"},
    "sea": {"sun": "#BFEFFF", "sunI": 0.6, "pond": "#2F8FD8", "motes": "bubbles"},
    "toys": {"sun": "#FFE3EC", "sunI": 0.7, "pond": "#F7C6D6", "motes": None},
    "night": {"sun": "#8A9BFF", "sunI": 0.35, "pond": "#24346E", "motes": "stars"},
    "farm": {"sun": "#FFF4D6", "sunI": 0.7, "pond": "#9BD16A", "motes": None},
    "shapes": {"sun": "#FFFFFF", "sunI": 0.65, "pond": "#FFE08A", "motes": None},
    "town": {"sun": "#FFF0CC", "sunI": 0.65, "pond": "#9AA3B5", "motes": None},
    "forest": {"sun": "#E6FFD6", "sunI": 0.55, "pond": "#3E9B57", "motes": "fireflies"},
    "party": {"sun": "#FFD6F5", "sunI": 0.55, "pond": "#9C7CF4", "motes": "confetti"},
}

# Card pictures: name -> (width, height) in page units when standing.
CARDS = {
    "Frog": (0.2, 0.2), "Pig": (0.2, 0.2), "Cow": (0.22, 0.22), "Sheep": (0.2, 0.2),
    "Owl": (0.2, 0.2), "Bear": (0.22, 0.22), "Bunny": (0.18, 0.225), "Duck": (0.18, 0.18),
    "Crab": (0.2, 0.2), "Octopus": (0.22, 0.22), "Cat": (0.2, 0.2), "Dog": (0.2, 0.2),
    "Fox": (0.2, 0.2), "Mouse": (0.17, 0.17), "Hen": (0.18, 0.18), "Whale": (0.3, 0.24),
    "Moon": (0.2, 0.2), "Starry": (0.18, 0.18), "Puff": (0.28, 0.2), "Motor": (0.28, 0.22),
    "Sailor": (0.26, 0.26), "Zoom": (0.18, 0.225), "Bouncy": (0.16, 0.16),
    "Blocky": (0.17, 0.17), "Drum": (0.18, 0.18), "Cake": (0.2, 0.2), "Lamp": (0.12, 0.16),
    "Shroom": (0.18, 0.18), "Tree": (0.3, 0.36), "House": (0.32, 0.3), "Flower": (0.1, 0.1),
    "Sun": (0.2, 0.2), "Cloud": (0.26, 0.13), "Balloon": (0.1, 0.15), "Friend": (0.18, 0.18),
}


CARD_SCALE = 1.4
# How far back on the page a card floating in the sky may stand: farther back, its top goes
# under the banner over the camera view.
SKY_FAR = 0.22
# The characters that have a cheering pose (pb_book cards draws <name>Cheer).
ANIMALS = {"Frog", "Pig", "Cow", "Sheep", "Owl", "Bear", "Bunny", "Duck", "Crab", "Octopus",
           "Cat", "Dog", "Fox", "Mouse", "Hen", "Whale"}
# Cards lie folded on the paper before the introduction and stand leaning back after it, so that
# their faces read from above the book as well as from its side.
FOLDED, LEAN = 85, 30


def card(name, picture, x, y, lift=0.0, turn=0.0, scale=1.0):
    """A standing pop-up card: a hinge on the paper (it folds up in the introduction) holding the
    picture, and a soft shadow on the paper behind it."""
    w, h = CARDS[picture]
    # NOTE: large enough for a small child to find and tap on a phone held at arm's length.
    w, h = w * scale * CARD_SCALE, h * scale * CARD_SCALE
    body = {
        "name": "Body",
        "position": [0, 0, round(-h / 2, 4)],
        "rotation": [-90, 0, 0],
        "scale": [round(w, 4), round(h, 4), 1],
        "components": [
            {"type": "MeshRenderer", "fields": {
                "mesh": "Quad",
                "material": {"mainTexture": "Textures/PopUp/" + picture, "alphaMode": "Cutout",
                             "alphaCutoff": 0.5, "doubleSided": True, "lit": True}}},
            {"type": "BoxCollider", "fields": {"size": [1, 1, 0.05]}},
        ],
    }
    hinge = [body]
    if picture in ANIMALS:
        # Its cheering pose, shown while it hops and bows.
        cheer = copy.deepcopy(body)
        cheer["name"] = "Cheer"
        cheer["active"] = False
        cheer["components"] = [copy.deepcopy(body["components"][0])]
        cheer["components"][0]["fields"]["material"]["mainTexture"] = (
            "Textures/PopUp/" + picture + "Cheer")
        hinge.append(cheer)
    obj = {
        "name": name,
        "position": [x, y, -lift],
        "rotation": [0, 0, turn],
        "children": [
            {"name": "Shadow", "position": [0, round(0.16 * h, 4), round(lift - 0.002, 4)],
             "scale": [round(1.1 * w, 4), round(0.5 * h, 4), 1],
             "components": [{"type": "MeshRenderer", "fields": {
                 "mesh": "Quad", "sortingOrder": -2, "material": "Materials/PopUpShadow"}}]},
            {"name": "Hinge", "rotation": [FOLDED, 0, 0], "children": hinge},
        ],
    }
    return obj, (w, h)


def light(name, kind, color, intensity, position=(0, 0, 0), rotation=(0, 0, 0), **extra):
    fields = {"type": kind, "color": color, "intensity": intensity}
    fields.update(extra)
    return {"name": name, "position": list(position), "rotation": list(rotation),
            "components": [{"type": "Light", "fields": fields}]}


def particles(name, position, color, rate, kind="up", active=True, burst=False):
    """Camera-facing sprites: bubbles and fireflies rise, stars twinkle, confetti falls."""
    fields = {
        "shape": "Cone", "shapeRadius": 0.12, "shapeAngle": 25,
        "startSpeed": [0.03, 0.09], "startLifetime": [1.2, 2.4], "startSize": [0.02, 0.045],
        "startColor": color[:2], "rateOverTime": rate, "gravity": [0, 0, -0.02],
        "colorOverLifetime": [[0, "#FFFFFF00"], [0.2, "#FFFFFFFF"], [1, "#FFFFFF00"]],
        "sizeOverLifetime": [[0, 0.5], [0.3, 1], [1, 0.5]],
        "material": {"mainTexture": "Textures/PopUp/Twinkle", "alphaMode": "Additive"},
    }
    if kind == "fall":
        fields.update({"gravity": [0, 0, 0.05], "shapeRadius": 0.3})
    if burst:
        fields.update({"startSpeed": [0.15, 0.35], "shapeAngle": 40, "rateOverTime": rate,
                       "startLifetime": [0.6, 1.2], "startSize": [0.03, 0.06]})
    return {"name": name, "position": list(position), "rotation": [180, 0, 0], "active": active,
            "components": [{"type": "ParticleSystem", "fields": fields}]}


def projector(name, texture, position, size, color="#FFFFFFE6", aspect=2):
    return {"name": name, "position": list(position),
            "components": [{"type": "Projector", "fields": {
                "orthographic": True, "orthographicSize": size, "aspectRatio": aspect,
                "farClipPlane": 2,
                "material": {"mainTexture": texture, "alphaMode": "Blended", "color": color}}}]}


def disc(name, position, size, color, order=-3):
    return {"name": name, "position": list(position), "scale": [size[0], size[1], 1],
            "components": [{"type": "MeshRenderer", "fields": {
                "mesh": "Disc", "sortingOrder": order,
                "material": {"color": color, "alphaMode": "Blended"}}}]}


def solid(name, mesh, position, scale, color, emission=None, rotation=(0, 0, 0), order=0,
          glow=None, glow_property="Glow"):
    material = {"color": color}
    if emission:
        material["emissionColor"] = emission
    if glow is not None:
        # The light shows turn the glow up and down; this is its resting value.
        material["emissionScaleProperty"] = glow_property
        material["floats"] = {glow_property: glow}
    return {"name": name, "position": list(position), "rotation": list(rotation),
            "scale": list(scale),
            "components": [{"type": "MeshRenderer", "fields": {
                "mesh": mesh, "sortingOrder": order, "material": material}}]}


def behaviour(type_name, fields=None):
    c = {"type": type_name}
    if fields:
        c["fields"] = fields
    return c


# --- the banner over the camera view: greeting, task, goodbye ---------------------------------

def rect(anchor_min, anchor_max, pos, size, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "fields": {
        "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
        "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}}


def banner_line(name, key, colour, active):
    return {"name": name, "active": active, "components": [
        rect((0, 0), (1, 1), (0, 0), (0, 0)),
        {"type": "Image", "fields": {"color": colour, "raycastTarget": False,
                                     "sprite": "UI/Sprites/Card"}}],
            "children": [{"name": "Text", "components": [
                rect((0, 0), (1, 1), (0, 0), (-40, -20)),
                {"type": "Text", "fields": {"text": "", "fontSize": 50, "fontStyle": "Bold",
                                            "color": "#FFFFFF", "alignment": "MiddleCenter",
                                            "horizontalOverflow": "Wrap"}},
                {"type": "LocalizeUIText", "fields": {"localizeKey": key}}]}]}


def sky_decoration(theme):
    """Over the camera view: drifting clouds on the meadow, twinkling stars at night that shift
    with the phone's tilt, and nothing elsewhere."""
    if theme == "meadow":
        clouds = []
        for i, (x, y, speed) in enumerate(((-300, -580, 30), (260, -660, 45))):
            clouds.append({"name": "Cloud%d" % i, "components": [
                rect((0.5, 1), (0.5, 1), (x, y), (220, 110)),
                {"type": "Image", "fields": {"sprite": "Textures/PopUp/Cloud",
                                             "color": "#FFFFFFCC", "raycastTarget": False}},
                behaviour("Cloud", {"limitCoord": 640, "speed": speed, "move": True})]})
        return [{"name": "Sky", "components": [rect((0, 0), (1, 1), (0, 0), (0, 0))],
                 "children": clouds}]
    if theme == "night":
        layers = []
        for layer, count, size in (("Far", 5, 36), ("Near", 3, 56)):
            stars = []
            for i in range(count):
                x = -420 + (840 / max(count - 1, 1)) * i + (35 if layer == "Near" else 0)
                y = -560 - (i % 2) * 70 - (40 if layer == "Near" else 0)
                stars.append({"name": "Star%d" % i, "components": [
                    rect((0.5, 1), (0.5, 1), (x, y), (size, size)),
                    {"type": "Image", "fields": {"sprite": "UI/Sprites/Star",
                                                 "color": "#FFF1A8E6", "raycastTarget": False}}]})
            layers.append({"name": layer, "components": [
                rect((0, 0), (1, 1), (0, 0), (0, 0)),
                behaviour("Stars", {"init": True})], "children": stars})
        return [{"name": "Sky", "components": [
            rect((0, 0), (1, 1), (0, 0), (0, 0)),
            behaviour("ParallaxComponent", {
                "parallaxPictures": [{"ref": "Banner/Sky"}, {"ref": "Banner/Sky/Far"},
                                     {"ref": "Banner/Sky/Near"}],
                "offset": 0.5, "boardSize": 4})], "children": layers}]
    return []


def banner(hello, task, goodbye, finish, theme=None):
    canvas = {"name": "Banner", "components": [
        rect((0, 0), (1, 1), (0, 0), (0, 0)),
        {"type": "Canvas", "fields": {"renderMode": "ScreenSpaceOverlay", "sortingOrder": 3}},
        {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize",
                                            "referenceResolution": [1080, 1920],
                                            "matchWidthOrHeight": 0.5}}],
        "children": sky_decoration(theme) + [{"name": "Strip", "components": [
            rect((0.5, 1), (0.5, 1), (0, -215), (940, 170), (0.5, 1))], "children": [
                banner_line("Hello", hello, "#FF7A6BE6", True),
                banner_line("Task", task, "#3B2F5CE6", False),
                banner_line("Goodbye", goodbye, "#4CD4A0E6", False)]}]}
    if finish:
        canvas["children"].append({"name": "Finish", "components": [
            rect((1, 0), (1, 0), (-110, 440), (150, 150)),
            {"type": "Image", "fields": {"color": "#FFFFFF", "raycastTarget": True,
                                         "sprite": "UI/Sprites/Circle"}},
            {"type": "Button", "fields": {"targetGraphic": {"ref": "Banner/Finish"}}}],
            "children": [{"name": "Glyph", "components": [
                rect((0, 0), (1, 1), (0, 0), (0, 0)),
                {"type": "Text", "fields": {"text": "\u2713", "fontSize": 75,
                                            "fontStyle": "Bold", "color": "#3B2F5C",
                                            "alignment": "MiddleCenter",
                                            "raycastTarget": False}}]}]})
    return canvas


# --- songs and toys: the panels of the songs and toys engineer, on this page ------------------

def reroot(node, prefix):
    """Refs inside a panel made for a template of its own, moved under `prefix`."""
    if isinstance(node, dict):
        if set(node.keys()) == {"ref"}:
            return {"ref": prefix + "/" + node["ref"]}
        return {k: reroot(v, prefix) for k, v in node.items()}
    if isinstance(node, list):
        return [reroot(v, prefix) for v in node]
    return node


def song_panel(song):
    with open(os.path.join(CONTENT, "Songs", "hop_little_frog.json"), encoding="utf-8") as f:
        panel = json.load(f)
    with open(os.path.join(ROOT, "assets", "Resources", "Songs", song + "_lyrics.txt"),
              encoding="utf-8") as f:
        lyrics = f.read().strip()
    panel = copy.deepcopy(panel)
    sung = panel["children"][0]
    for c in sung["components"]:
        if c["type"] == "AudioSource":
            c["fields"]["clip"] = "Sounds/Songs/" + song
        if c["type"] == "KaraokeText":
            c["fields"]["fileTextKaraoke"] = "Songs/" + song
            c["fields"]["_audio"] = "Sounds/Songs/" + song
            c["fields"]["TextKaraokeArea"] = lyrics
    panel["name"] = "Song"
    return reroot(panel, "Song")


TOYS = {
    "band": [("Animals", "#8ED081", "\u266a", ["toy_cow", "toy_sheep", "toy_duck", "toy_bird"]),
             ("Bells", "#FFC93C", "\u266b", ["toy_bell_1", "toy_bell_2", "toy_bell_3"]),
             ("Drums", "#FF7A6B", "\u25cf", ["toy_drum_1", "toy_drum_2", "toy_drum_3"])],
    "farm": [("Cow", "#F5E6C8", "\u266a", ["toy_cow"]), ("Sheep", "#FFFFFF", "\u266b",
                                                         ["toy_sheep"]),
             ("Duck", "#FFD93C", "\u266a", ["toy_duck"])],
    "drums": [("Big", "#FF7A6B", "\u25cf", ["toy_drum_1"]),
              ("Middle", "#9C7CF4", "\u25cf", ["toy_drum_2"]),
              ("Small", "#4CD4A0", "\u25cf", ["toy_drum_3"])],
    "bells": [("Low", "#FFC93C", "\u266b", ["toy_bell_1"]),
              ("Middle", "#8FD3FF", "\u266b", ["toy_bell_2"]),
              ("High", "#FF9CC2", "\u266b", ["toy_bell_3"]),
              ("Bird", "#8ED081", "\u266a", ["toy_bird"])],
}


def toy_panel(kind):
    with open(os.path.join(CONTENT, "Toys", "animal_band.json"), encoding="utf-8") as f:
        model = json.load(f)
    panel = copy.deepcopy(model)
    buttons_model = panel["children"][0]["children"][0]
    buttons = []
    spacing = 300 if len(TOYS[kind]) <= 3 else 230
    for i, (name, colour, glyph, sounds) in enumerate(TOYS[kind]):
        b = copy.deepcopy(buttons_model)
        b["name"] = name
        x = (i - (len(TOYS[kind]) - 1) / 2) * spacing
        for c in b["components"]:
            if c["type"] == "RectTransform":
                c["fields"]["anchoredPosition"] = [x, 0]
            if c["type"] == "Image":
                c["fields"]["color"] = colour
            if c["type"] == "Button":
                c["fields"]["targetGraphic"] = {"ref": "Panel/" + name}
            if c["type"] == "UIMusicalButtonView":
                c["fields"]["musicNames"] = sounds
        for c in b["children"][0]["components"]:
            if c["type"] == "Text":
                c["fields"]["text"] = glyph
        buttons.append(b)
    panel["children"][0]["children"] = buttons
    for c in panel["components"]:
        if c["type"] == "UIMusicalView":
            c["fields"]["musicalButtons"] = [{"ref": "Panel/" + b["name"]} for b in buttons]
            c["fields"]["noActionCloseDelay"] = 25
            c["fields"]["showPanelDelay"] = 1.6
    panel["name"] = "Toy"
    panel = reroot(panel, "Toy")
    for c in panel["components"]:
        if c["type"] == "UIMusicalView":
            c["fields"]["animator"] = {"ref": "."}
    return panel


# --- the story: one state machine for the page, one small one per character --------------------

def keys(points):
    return [[round(t, 3)] + [round(v, 4) for v in value] for t, value in points]


SWAY = 2.4  # seconds of one sway of the cast
SONG_SECONDS = 38.5  # the songs' length, as tools/sounds makes them


def story_controller(cast, play_length, loop_play, hits, ambient_path, end_paths, cheering,
                     game=False):
    """Intro: the cards fold up one after another and the greeting shows. Play: the cast sways,
    the task shows. Goodbye (a trigger, or a song's page at the song's end): the cast bows in its
    cheering pose, sparkles fly, the goodbye shows; then the cast rests."""
    intro, play, bow, rest = [], [], [], []
    n = max(len(cast), 1)
    for i, (name, (w, h)) in enumerate(cast):
        t0 = 0.15 + 1.0 * i / n
        intro.append({"path": name + "/Hinge", "property": "rotation",
                      "keys": keys([(0, (FOLDED, 0, 0)), (t0, (FOLDED, 0, 0)),
                                    (t0 + 0.35, (LEAN - 12, 0, 0)), (t0 + 0.5, (LEAN + 4, 0, 0)),
                                    (t0 + 0.6, (LEAN, 0, 0))])})
        # Swaying from side to side, neighbours the other way round.
        a = 6 if i % 2 else -6
        pts = [(0, (LEAN, 0, 0)), (SWAY / 4, (LEAN, 0, a)), (3 * SWAY / 4, (LEAN, 0, -a)),
               (SWAY, (LEAN, 0, 0))]
        play.append({"path": name + "/Hinge", "property": "rotation", "keys": keys(pts)})
        bow.append({"path": name + "/Hinge", "property": "rotation",
                    "keys": keys([(0, (LEAN, 0, 0)), (0.4 + 0.1 * i, (LEAN + 28, 0, 0)),
                                  (0.9 + 0.1 * i, (LEAN, 0, 0)), (2.5, (LEAN, 0, 0))])})
        rest.append({"path": name + "/Hinge", "property": "rotation",
                     "keys": keys([(0, (LEAN, 0, -3)), (1, (LEAN, 0, 3)), (2, (LEAN, 0, -3))])})
    def pose(curves, name, cheering, until=None):
        """The character's cheering picture instead of its usual one (back at `until`)."""
        for part, on in (("Body", not cheering), ("Cheer", cheering)):
            k = [[0, 1 if on else 0]]
            if until is not None:
                k.append([until, 0 if on else 1])
            curves.append({"path": name + "/Hinge/" + part, "property": "active", "keys": k})

    for name, _ in cast:
        if name in cheering:
            pose(bow, name, True)
            pose(rest, name, False)
    for line, curves in (("Hello", intro), ("Task", play), ("Goodbye", bow)):
        for other in ("Hello", "Task", "Goodbye"):
            curves.append({"path": "Banner/Strip/" + other, "property": "active",
                           "keys": [[0, 1 if other == line else 0]]})
    rest.append({"path": "Banner/Strip/Goodbye", "property": "active", "keys": [[0, 0], [1.5, 0]]})
    for path in end_paths:
        bow.append({"path": path, "property": "active", "keys": [[0, 1], [2.4, 1], [2.5, 0]]})
    # The effect's own controller plays and ends it too (its particles start over).
    bow_events = [{"time": 0.0, "function": "StartVFX"}, {"time": 2.45, "function": "EndVFX"}]
    if ambient_path:
        play.append({"path": ambient_path, "property": "active", "keys": [[0, 1]]})
    intro_events = [{"type": "AnimatorDispatchEvent", "fields": {"eventName": "EndIntro"}}]
    goodbye_events = []
    if game:
        # The game's start pop-up comes after the introduction; the game's object goes when the
        # ending is over. The catcher grows out of the paper with the cards.
        intro_events.append({"type": "AnimatorDispatchEvent",
                             "fields": {"eventName": "E_IntroEnd"}})
        goodbye_events.append({"type": "AnimatorDispatchEvent",
                               "fields": {"eventName": "E_FinalEnd"}})
        intro.append({"path": "Game/Catcher/Body", "property": "scale",
                      "keys": keys([(0, (0.01, 0.01, 1)), (0.8, (0.01, 0.01, 1)),
                                    (1.2, (0.24, 0.24, 1)), (1.5, (0.2, 0.2, 1))])})
    states = [
        {"name": "Intro", "clip": {"length": 1.5, "curves": intro},
         "behaviours": intro_events + [
             {"type": "FXActivator", "fields": {"_audio": "Sounds/window_appear", "volume": 0.8}}],
         "transitions": [{"to": "Play", "exitTime": 1}]},
        {"name": "Play", "loop": True, "clip": {"length": SWAY, "curves": play},
         "transitions": [{"to": "Goodbye", "conditions": [{"param": p}]}
                         for p in ("End", "Close", "Final")]},
        {"name": "Goodbye", "clip": {"length": 2.5, "curves": bow, "events": bow_events},
         "behaviours": goodbye_events + [
             {"type": "GoodJobAnim"},
             {"type": "FXActivator", "fields": {"_audio": "Sounds/toy_bell_3", "volume": 0.9}}],
         "transitions": [{"to": "Rest", "exitTime": 1}]},
        {"name": "Rest", "loop": True, "clip": {"length": 2, "curves": rest}},
    ]
    if not loop_play:
        states[1]["transitions"].append({"to": "Goodbye",
                                         "exitTime": round(play_length / SWAY, 3)})
    # The ending comes on "End" (toys, hits), "Close" (the finish button) or "Final" (the game
    # won).
    params = [{"name": "End"}, {"name": "Close"}, {"name": "Final"},
              {"name": "GoodJobAnimEnd", "type": "Bool"}]
    # The tappable friends of a hit page: each hops when hit, then the play goes on.
    for name, (w, h) in cast:
        if name not in hits:
            continue
        params.append({"name": name})
        hop = [
            {"path": name, "property": "scale",
             "keys": keys([(0, (1, 1, 1)), (0.15, (1.15, 1.15, 0.8)), (0.35, (0.95, 0.95, 1.25)),
                           (0.7, (1, 1, 1))])},
            {"path": name + "/Hinge", "property": "rotation",
             "keys": keys([(0, (LEAN, 0, 0)), (0.35, (LEAN, 0, 30)), (0.7, (LEAN, 0, 0))])}]
        if name in cheering:
            pose(hop, name, True, until=0.65)
        states.append({"name": name + "Hop", "clip": {"length": 0.7, "curves": hop},
                       "transitions": [{"to": "Play", "exitTime": 1}]})
        states[1]["transitions"].append({"to": name + "Hop", "conditions": [{"param": name}]})
    return {"parameters": params, "defaultState": "Intro", "states": states}


def star_controller(w, h):
    """A tap page's main character: Idle, then Jump, Spin or Wave on their triggers."""
    del w
    z = round(-h / 2, 4)
    return {"parameters": [{"name": "Jump"}, {"name": "Spin"}, {"name": "Wave"}],
            "defaultState": "Idle",
            "states": [
                # NOTE: breathing by moving, not by scaling: a scaled collider is made anew.
                {"name": "Idle", "loop": True, "clip": {"length": 1.2, "curves": [
                    {"property": "position", "keys": keys([(0, (0, 0, z)), (0.6, (0, 0, z - 0.01)),
                                                           (1.2, (0, 0, z))])}]},
                 "transitions": [{"to": t, "conditions": [{"param": t}]}
                                 for t in ("Jump", "Spin", "Wave")]},
                {"name": "Jump", "clip": {"length": 0.8, "curves": [
                    {"property": "position", "keys": keys([(0, (0, 0, z)), (0.4, (0, 0, z - 0.12)),
                                                           (0.8, (0, 0, z))])}]},
                 "transitions": [{"to": "Idle", "exitTime": 1}]},
                {"name": "Spin", "clip": {"length": 0.8, "curves": [
                    {"property": "rotation", "keys": keys([(0, (-90, 0, 0)), (0.4, (-90, 180, 0)),
                                                           (0.8, (-90, 360, 0))])}]},
                 "transitions": [{"to": "Idle", "exitTime": 1}]},
                {"name": "Wave", "clip": {"length": 0.9, "curves": [
                    {"property": "rotation", "keys": keys([(0, (-90, 0, 0)), (0.2, (-90, 0, 14)),
                                                           (0.45, (-90, 0, -14)),
                                                           (0.7, (-90, 0, 10)),
                                                           (0.9, (-90, 0, 0))])}]},
                 "transitions": [{"to": "Idle", "exitTime": 1}]}]}


# --- the pages ---------------------------------------------------------------------------------

# Per page: its cast (name, card, x, y[, lift, scale]) and what a child does there. "do" is one
# of: song, toy, tap, hit, lights (the light and music show), floor (the dancing floor), gift.
PAGE_PLAN = {
    "ARmerker0": {"cast": [("Frog", "Frog", 0.05, -0.12), ("Duck", "Duck", -0.28, 0.02),
                           ("Tree", "Tree", 0.3, 0.3), ("Flower", "Flower", -0.3, -0.35)],
                  "do": ["song"], "song": "hop_little_frog", "pond": True, "rainbow": True},
    "game_sound": {"cast": [("Whale", "Whale", 0.0, 0.18), ("Crab", "Crab", -0.26, -0.2),
                            ("Octopus", "Octopus", 0.26, -0.18)],
                   "do": ["toy"], "toy": "band", "pond": True},
    "marker001": {"cast": [("Bear", "Bear", 0.0, -0.05, 0, 1.3), ("Blocky", "Blocky", -0.3, 0.2),
                           ("Bouncy", "Bouncy", 0.3, 0.15)],
                  "do": ["tap"], "star": "Bear"},
    "marker002": {"cast": [("Moon", "Moon", 0.2, 0.3, 0.3), ("Owl", "Owl", -0.2, -0.1),
                           ("Starry", "Starry", -0.3, 0.35, 0.25)],
                  "do": ["hit"], "hits": ["Moon", "Owl", "Starry"], "fx": ["halos"]},
    "marker003": {"cast": [("Cow", "Cow", -0.25, 0.0), ("Sheep", "Sheep", 0.05, -0.15),
                           ("Duck", "Duck", 0.3, 0.05), ("House", "House", 0.1, 0.35)],
                  "do": ["toy"], "toy": "farm"},
    "marker004": {"cast": [("Blocky", "Blocky", 0.0, 0.0, 0, 1.3), ("Bouncy", "Bouncy", -0.3, -0.2),
                           ("Starry", "Starry", 0.3, 0.25)],
                  "do": ["tap"], "star": "Blocky", "fx": ["sparkle"]},
    "marker005": {"cast": [("Motor", "Motor", -0.15, -0.15), ("House", "House", 0.2, 0.25),
                           ("Puff", "Puff", -0.25, 0.35, 0.3), ("Dog", "Dog", 0.28, -0.25)],
                  "do": ["song"], "song": "rain_on_the_roof", "rain": True},
    "marker006": {"cast": [("Fox", "Fox", -0.25, -0.1), ("Bunny", "Bunny", 0.25, -0.15),
                           ("Shroom", "Shroom", 0.0, 0.2), ("Tree", "Tree", -0.2, 0.38)],
                  "do": ["hit"], "hits": ["Fox", "Bunny", "Shroom"]},
    "marker007": {"cast": [("Cake", "Cake", 0.0, -0.05, 0, 1.2), ("Cat", "Cat", -0.3, 0.1),
                           ("Balloon", "Balloon", 0.3, 0.25, 0.15)],
                  "do": ["song", "lights"], "song": "five_little_gifts", "lamps": 6},
    "marker008": {"cast": [("Frog", "Frog", 0.0, -0.05, 0, 1.3), ("Flower", "Flower", -0.3, -0.25),
                           ("Sun", "Sun", 0.28, 0.38, 0.15)],
                  "do": ["tap"], "star": "Frog", "pond": True, "fx": ["sparkle"]},
    "marker009": {"cast": [("Octopus", "Octopus", 0.0, 0.0, 0, 1.3),
                           ("Crab", "Crab", -0.28, -0.25), ("Sailor", "Sailor", 0.25, 0.35)],
                  "do": ["tap"], "star": "Octopus", "pond": True},
    "marker010": {"cast": [("Drum", "Drum", 0.0, -0.05, 0, 1.3), ("Bear", "Bear", -0.3, 0.15),
                           ("Mouse", "Mouse", 0.3, 0.1)],
                  "do": ["toy"], "toy": "drums"},
    "marker011": {"cast": [("Zoom", "Zoom", -0.25, 0.2, 0.1), ("Moon", "Moon", 0.25, 0.35, 0.3),
                           ("Owl", "Owl", 0.25, -0.3)],
                  "do": ["floor"], "floor": (3, 3)},
    "marker012": {"cast": [("Pig", "Pig", 0.0, -0.05, 0, 1.3), ("Hen", "Hen", -0.3, 0.1),
                           ("House", "House", 0.2, 0.35)],
                  "do": ["tap"], "star": "Pig", "fx": ["sparkle"]},
    "marker013": {"cast": [("Bouncy", "Bouncy", -0.2, 0.0), ("Blocky", "Blocky", 0.2, 0.0),
                           ("Starry", "Starry", 0.0, 0.3), ("Cat", "Cat", 0.0, -0.3)],
                  "do": ["hit"], "hits": ["Bouncy", "Blocky", "Starry", "Cat"]},
    "marker014": {"cast": [("Motor", "Motor", 0.0, -0.2), ("House", "House", -0.2, 0.3),
                           ("Lamp", "Lamp", 0.3, 0.15), ("Dog", "Dog", -0.3, -0.05)],
                  "do": ["hit"], "hits": ["Motor", "Lamp", "Dog"], "fx": ["halos"]},
    "marker015": {"cast": [("Owl", "Owl", 0.0, 0.25, 0.15), ("Bear", "Bear", -0.25, -0.15),
                           ("Shroom", "Shroom", 0.25, -0.2)],
                  "do": ["tap"], "star": "Bear", "fireflies": True},
    "marker016": {"cast": [("Cake", "Cake", -0.2, -0.1), ("Bunny", "Bunny", 0.25, -0.1),
                           ("Balloon", "Balloon", 0.0, 0.35, 0.2)],
                  "do": ["lights"], "lamps": 8, "program": 1},
    "marker017": {"cast": [("Tree", "Tree", -0.32, 0.3), ("House", "House", 0.3, 0.32)],
                  "do": ["gift"]},
    "Brightmoor_markers_01": {"cast": [("Whale", "Whale", 0.0, 0.05, 0, 1.2),
                                       ("Sailor", "Sailor", -0.25, 0.35),
                                       ("Crab", "Crab", 0.28, -0.28)],
                              "do": ["tap"], "star": "Whale", "pond": True},
    "Brightmoor_markers_02": {"cast": [("Zoom", "Zoom", 0.0, 0.0, 0, 1.3),
                                       ("Bouncy", "Bouncy", -0.3, -0.25),
                                       ("Blocky", "Blocky", 0.3, -0.2)],
                              "do": ["tap"], "star": "Zoom", "fx": ["sparkle"]},
    "Brightmoor_markers_03": {"cast": [("Owl", "Owl", 0.0, -0.1, 0, 1.2),
                                       ("Moon", "Moon", -0.25, 0.35, 0.3),
                                       ("Lamp", "Lamp", 0.3, -0.25)],
                              "do": ["lights"], "lamps": 5, "program": 0},
    "Brightmoor_markers_04": {"cast": [("Hen", "Hen", -0.2, -0.1), ("Pig", "Pig", 0.2, -0.15),
                                       ("Cow", "Cow", 0.0, 0.25)],
                              "do": ["toy"], "toy": "farm", "sun": True},
    "Brightmoor_markers_05": {"cast": [("Starry", "Starry", -0.2, 0.1), ("Bouncy", "Bouncy",
                                                                         0.2, 0.1),
                                       ("Duck", "Duck", 0.0, -0.25)],
                              "do": ["hit"], "hits": ["Starry", "Bouncy", "Duck"],
                              "rainbow": True},
    "Brightmoor_markers_06": {"cast": [("Dog", "Dog", 0.0, -0.15, 0, 1.2),
                                       ("Motor", "Motor", -0.2, 0.25),
                                       ("Balloon", "Balloon", 0.3, 0.3, 0.2)],
                              "do": ["tap"], "star": "Dog"},
    "Brightmoor_markers_07": {"cast": [("Fox", "Fox", -0.2, 0.0), ("Owl", "Owl", 0.25, 0.2, 0.1),
                                       ("Mouse", "Mouse", 0.2, -0.25),
                                       ("Tree", "Tree", -0.25, 0.38)],
                              "do": ["hit"], "hits": ["Fox", "Owl", "Mouse"],
                              "fireflies": True},
    "Brightmoor_markers_08": {"cast": [("Cat", "Cat", -0.2, -0.2), ("Dog", "Dog", 0.2, -0.2),
                                       ("Cake", "Cake", 0.0, 0.2)],
                              "do": ["lights", "floor"], "lamps": 7, "program": 0,
                              "floor": (3, 2)},
    "Brightmoor_markers_09": {"cast": [("Bunny", "Bunny", -0.15, -0.1), ("Duck", "Duck",
                                                                         0.2, -0.2),
                                       ("Flower", "Flower", 0.3, 0.1), ("Sun", "Sun",
                                                                        -0.25, 0.38, 0.15)],
                              "do": ["song"], "song": "hop_little_frog", "pond": True},
    "Brightmoor_markers_10": {"cast": [("Crab", "Crab", -0.25, -0.1),
                                       ("Frog", "Frog", 0.25, -0.05),
                                       ("Sailor", "Sailor", 0.0, 0.3)],
                              "do": ["hit"], "hits": ["Crab", "Frog", "Sailor"],
                              "pond": True},
    "Brightmoor_markers_11": {"cast": [("Cat", "Cat", -0.25, -0.1),
                                       ("Bunny", "Bunny", 0.25, -0.05),
                                       ("Zoom", "Zoom", 0.0, 0.3)],
                              "do": ["toy"], "toy": "bells"},
    "Brightmoor_markers_12": {"cast": [("Zoom", "Zoom", 0.0, 0.0, 0.1, 1.2),
                                       ("Starry", "Starry", -0.3, 0.3, 0.25),
                                       ("Moon", "Moon", 0.3, 0.35, 0.3)],
                              "do": ["hit"], "hits": ["Zoom", "Starry", "Moon"],
                              "fx": ["halos"]},
    "Brightmoor_markers_13": {"cast": [("Cow", "Cow", -0.22, 0.0), ("Sheep", "Sheep", 0.22, 0.0),
                                       ("Hen", "Hen", 0.0, -0.3), ("House", "House", 0.0, 0.35)],
                              "do": ["hit"], "hits": ["Cow", "Sheep", "Hen"]},
    "Brightmoor_markers_14": {"cast": [("Blocky", "Blocky", -0.25, 0.25),
                                       ("Bouncy", "Bouncy", 0.25, 0.25)],
                              "do": ["floor"], "floor": (4, 3)},
    "Brightmoor_markers_15": {"cast": [("Motor", "Motor", 0.0, -0.2), ("Puff", "Puff", 0.2,
                                                                        0.35, 0.3),
                                       ("House", "House", -0.2, 0.2)],
                              "do": ["song"], "song": "rain_on_the_roof", "rain": True},
    "Brightmoor_markers_16": {"cast": [("Owl", "Owl", 0.0, 0.2, 0.1), ("Fox", "Fox", -0.25, -0.2),
                                       ("Shroom", "Shroom", 0.25, -0.2)],
                              "do": ["hit"], "hits": ["Owl", "Fox", "Shroom"],
                              "fireflies": True},
    "Brightmoor_markers_17": {"cast": [("Bunny", "Bunny", -0.28, 0.3),
                                       ("Cat", "Cat", 0.28, 0.3)],
                              "do": ["floor", "lights"], "floor": (3, 3), "lamps": 6,
                              "program": 1},
    "Brightmoor_markers_18": {"cast": [("Frog", "Frog", -0.2, -0.1), ("Bunny", "Bunny",
                                                                      0.2, -0.1),
                                       ("Blossom", "Flower", 0.0, 0.25)],
                              "do": ["tap"], "star": "Frog", "rainbow": True},
}

# The banner's texts per page: greeting (by theme), task (by what there is to do), goodbye.
TASK_KEYS = {"song": "page.task.song", "toy": "page.task.toy", "tap": "page.task.tap",
             "hit": "page.task.hit", "lights": "page.task.lights", "floor": "page.task.floor",
             "gift": "page.task.gift"}
GOODBYES = ["page.goodbye.welldone", "page.goodbye.bravo", "page.goodbye.seeyou"]


def lamp_row(count, y, program, colours):
    """A row of lamps for the light and music show: each a bulb with its own small light, on a
    string of dark bulbs that show where a lamp is while the show has it off."""
    lamps, string = [], []
    for i in range(count):
        x = (i - (count - 1) / 2) * (0.7 / max(count - 1, 1))
        c = colours[i % len(colours)]
        lamp = solid("Lamp%d" % i, "Sphere", (x, 0, -0.05), (0.065, 0.065, 0.065), c, emission=c)
        lamp["children"] = [light("Glow", "Point", c, 0.5, (0, 0, 0), range=0.12, glow=0.5)]
        lamp["children"][0]["scale"] = [15.4, 15.4, 15.4]
        lamps.append(lamp)
        string.append(solid("Bulb%d" % i, "Sphere", (x, 0, -0.05), (0.05, 0.05, 0.05),
                            "#5A5470"))
    string.append(solid("Cord", "Box", (0, 0, -0.05), (0.76, 0.006, 0.006), "#3B2F5C"))
    show = {"name": "Lamps", "children": lamps, "components": [
        behaviour("ParticleLightMusicController",
                  {"workState": program, "TimeClip": 0.3, "speed": 0.12, "TimeToOffLights": 0.5,
                   "Count": 4})]}
    return {"name": "LightShow", "position": [0, y, 0], "children": [
        {"name": "String", "children": string}, show]}


def dance_floor(nx, ny, y, colours):
    tiles = []
    size = 0.12
    for j in range(ny):
        for i in range(nx):
            c = colours[(i + j) % len(colours)]
            x = (i - (nx - 1) / 2) * (size + 0.01)
            ty = (j - (ny - 1) / 2) * (size + 0.01)
            t = solid("Tile%d" % (j * nx + i), "Box", (x, ty, -0.007), (size, size, 0.014),
                      c, emission=c, order=-1, glow=0.3)
            tiles.append(t)
    return {"name": "DanceFloor", "position": [0, y, 0], "children": tiles, "components": [
        behaviour("FloorLight", {"countX": nx, "countY": ny})]}


def make_page(index, name):
    theme = THEMES[index % len(THEMES)]
    plan = PAGE_PLAN[name]
    look = LOOK[theme]
    does = plan["do"]
    d = OFFSETS[name]
    big = name == "marker017"
    # NOTE: page 17's content is shown three times as large; it is drawn at a third here.
    root_scale = 1 / 3 if big else 1
    children = [light("Sunlight", "Directional", look["sun"], look["sunI"], rotation=(-35, 25, 0))]
    if plan.get("pond"):
        children.append(disc("Pond", (-0.05, -0.05, -0.002), (0.6, 0.34), look["pond"] + "D9"))
    if plan.get("rainbow"):
        children.append(projector("Rainbow", "Textures/PopUp/Rainbow", (0, 0.4, -0.5), 0.2))
    if theme in ("night",) or "halos" in plan.get("fx", []):
        children.append(light("Moonbeam", "Spot", "#C9D4FF", 1.4, (0, 0.1, -0.45),
                              range=0.9, spotAngle=60, cookie="Textures/PopUp/Stars", glow=1))
    if theme == "party" and "lights" not in does:
        children.append(projector("Stars", "Textures/PopUp/Stars", (0, 0, -0.5), 0.3,
                                  "#FFFFFFB3", 1))
    cast = []
    for entry in plan["cast"]:
        cname, picture, x, y = entry[:4]
        # NOTE: things of the sky float a little, not so high and not so far back that the
        # banner hides them.
        lift = min(entry[4], 0.15) if len(entry) > 4 else 0
        if lift > 0:
            y = min(y, SKY_FAR)
        scale = entry[5] if len(entry) > 5 else 1
        obj, size = card(cname, picture, x, y, lift, 0, scale)
        cast.append((cname, size, obj))
    cast_objects = [c[2] for c in cast]
    root_components = [{"type": "PagePlane", "fields": {"glowStrength": 1}}]
    motes = look["motes"]
    if plan.get("fireflies"):
        motes = "fireflies"
    if plan.get("rain"):
        children.append(particles("Rain", (0, 0.1, -0.6), ["#BFE6FF", "#8FD3FF"], 40, "fall"))
    if motes:
        colours = {"butterflies": ["#FFD93C", "#FF9CC2"], "bubbles": ["#E6FAFF", "#9FE3FF"],
                   "stars": ["#FFF1A8", "#FFFFFF"], "fireflies": ["#F4FF9C", "#C8FF6B"],
                   "confetti": ["#FF7A6B", "#4CD4A0", "#FFC93C", "#9C7CF4"]}[motes]
        kind = "fall" if motes in ("confetti", "stars") else "up"
        z = -0.5 if kind == "fall" else -0.02
        children.append(particles("Motes", (0, 0, z), colours, 14, kind, active=False))
    children.append({"name": "EndingVFX", "active": False, "children": [
        particles("Sparkles", (0, 0, -0.1), ["#FFF1A8", "#FFB347"], 90, burst=True)]})
    root_components.append(behaviour("VFXController", {"VFX": {"ref": "EndingVFX"}}))
    palette = ["#FF6B6B", "#FFC93C", "#4CD4A0", "#5B8CFF", "#C77DFF", "#FF9CC2"]
    if "lights" in does:
        children.append(lamp_row(plan.get("lamps", 6), -0.38 if "floor" not in does else 0.42,
                                 plan.get("program", 0), palette))
        if theme != "party":
            children.append(light("Stage", "Spot", "#FFE9A8", 1.2, (0, 0, -0.5), range=0.9,
                                  spotAngle=70, glow=1))
    if "floor" in does:
        nx, ny = plan["floor"]
        children.append(dance_floor(nx, ny, -0.2, palette))
    if "fx" in plan and "sparkle" in plan["fx"]:
        children.append({"name": "TapSparkles", "active": False, "children": [
            particles("Burst", (0, 0, -0.15), ["#FFFFFF", "#FFE066"], 60, burst=True)]})
    star = plan.get("star")
    hits = plan.get("hits", [])
    if "tap" in does and star:
        for cname, size, obj in cast:
            if cname == star:
                body = obj["children"][1]["children"][0]
                body["components"].append({"type": "Animator",
                                           "fields": {"controller": star_controller(*size)}})
        data = [{"TriggerName": "Jump"}, {"TriggerName": "Spin"}, {"TriggerName": "Wave"}]
        if "fx" in plan and "sparkle" in plan["fx"]:
            data[0].update({"VFX": {"ref": "TapSparkles"}, "VFXTime": 1})
        root_components.append(behaviour("TapAnimation", {
            "_mainAnimator": {"ref": "Cast/%s/Hinge/Body" % star}, "_data": data}))
    if "hit" in does:
        root_components.append(behaviour("HitToAnimator", {
            "animator": {"ref": "."},
            "_colliders": [{"ref": "Cast/%s/Hinge/Body" % h} for h in hits],
            "_states": hits, "AutoFinishDalay": 20, "introLength": 2}))
    if "fx" in plan and "halos" in plan["fx"]:
        children.append({"name": "Halos", "components": [behaviour("VFXSceneLightController", {
            "Lamps": [{"ref": "Halos/Halo%d" % i} for i in range(4)], "Timer": 0.8})],
            "children": [halo_lamp(i) for i in range(4)]})
        for c in children:
            if c["name"] == "Moonbeam":
                c["components"].append(behaviour("LightCookieScaler"))
    end_paths = ["EndingVFX"]
    has_finish = "hit" in does or "tap" in does or "floor" in does or "lights" in does
    if "gift" in does:
        children.extend(gift_game())
        root_components.append(behaviour("FXManager"))
        has_finish = False
    if has_finish:
        root_components.append(behaviour("FinishButtonTrigger",
                                        {"finishButton": {"ref": "Banner/Finish"}}))
    if "song" in does:
        children.append(song_panel(plan["song"]))
    if "toy" in does:
        children.append(toy_panel(plan["toy"]))
    children.append({"name": "Cast", "children": cast_objects})
    # The play goes on until its behaviour ends it (the toy's finish or idle time, the hits'
    # idle time, the game's win, the finish button); a song's page ends with the song.
    play = SONG_SECONDS - 1.5 + 0.5  # after the introduction, to a little after the song
    loop_play = "song" not in does
    controller = story_controller([(c[0], c[1]) for c in cast], play, loop_play,
                                  hits if "hit" in does else [],
                                  "Motes" if motes else None, end_paths,
                                  {c[0] for c in plan["cast"] if c[1] in ANIMALS},
                                  "gift" in does)
    # Cast paths in the controller are under Cast/.
    for state in controller["states"]:
        for curve in state.get("clip", {}).get("curves", []):
            first = curve["path"].split("/")[0]
            if first in [c[0] for c in cast]:
                curve["path"] = "Cast/" + curve["path"]
    root_components.append({"type": "Animator", "fields": {"controller": controller}})
    goodbye = GOODBYES[index % len(GOODBYES)]
    children.append(banner("page.hello." + theme, TASK_KEYS[does[0]], goodbye, has_finish,
                           theme))
    return {
        "name": "Scene_" + name,
        "position": [0, round(d * root_scale, 4), 0],
        "scale": [round(root_scale, 5)] * 3,
        "components": root_components,
        "children": children,
    }


def halo_lamp(i):
    """A lamp of the halos: it glows through "PowerMagic" and shows its halo (its first child)
    while it is its turn."""
    lamp = solid("Halo%d" % i, "Sphere", ((i - 1.5) * 0.2, 0.5, -0.3), (0.04, 0.04, 0.04),
                 "#FFF1A8", emission="#FFE066", glow=0, glow_property="PowerMagic")
    lamp["children"] = [{"name": "Halo", "scale": [2.4, 2.4, 2.4], "active": False,
                         "components": [{"type": "MeshRenderer", "fields": {
                             "mesh": "Sphere", "material": {"color": "#FFF1A866",
                                                            "alphaMode": "Additive"}}}]}]
    return lamp


GIFT_PARTS = ("SunCard", "Game", "CatchSparkles", "MissPuff", "GameUI")
# Page 17's catcher, the mouse: how much higher it stands than the game page's, and its size.
MOUSE_LIFT, MOUSE_SIZE = 0.045, 0.24


def gift_game():
    """The gift-catching game of Play/GiftGame: the sun that sends the presents, three paths of
    way points, the catcher (here the mouse) with its sack, the catch and miss effects, the start
    pop-up and the score. Its references are made from the template's root, as this page's are;
    the page's root scale (a third on page 17) makes it the size of the game page once shown."""
    with open(os.path.join(CONTENT, "Play", "GiftGame.json"), encoding="utf-8") as f:
        model = json.load(f)
    parts = {c["name"]: copy.deepcopy(c) for c in model["children"] if c["name"] in GIFT_PARTS}
    missing = [p for p in GIFT_PARTS if p not in parts]
    if missing:
        sys.exit("Play/GiftGame has no " + ", ".join(missing))
    catcher = next(c for c in parts["Game"]["children"] if c["name"] == "Catcher")
    body = next(c for c in catcher["children"] if c["name"] == "Body")
    body["components"][0]["fields"]["material"]["mainTexture"] = "Textures/PopUp/Mouse"
    # NOTE: the mouse is smaller in its picture than the game page's friend: it stands taller and
    # a little larger, so that the sack in front of it covers its feet, not its belly.
    body["position"][2] = round(body["position"][2] - MOUSE_LIFT, 4)
    body["scale"] = [MOUSE_SIZE, MOUSE_SIZE, 1]
    for state in catcher["components"][0]["fields"]["controller"]["states"]:
        for curve in state.get("clip", {}).get("curves", []):
            if curve["path"] == "Body" and curve["property"] == "position":
                for key in curve["keys"]:
                    key[3] = round(key[3] - MOUSE_LIFT, 4)
    # NOTE: the page's banner is where the game page has its score; the score goes below it.
    score = next(c for c in parts["GameUI"]["children"] if c["name"] == "Score")
    score["components"][0]["fields"]["anchoredPosition"] = [0, -470]
    return [parts[p] for p in GIFT_PARTS]


# The tour: the start road, then every page in turn for TOUR_STEP seconds; the frame that
# scripts/tour keeps of each page is taken TOUR_SHOT seconds after it came into view.
TOUR_START, TOUR_STEP, TOUR_SHOT = 5.5, 4.5, 3.5


def tour_script():
    events = [
        {"at": 0.0, "type": "camera", "book": False},
        {"at": 1.0, "type": "click", "pos": [270, 262]},
        {"at": 2.0, "type": "drag", "from": [420, 570], "to": [150, 570], "duration": 0.3,
         "touch": True},
        {"at": 3.0, "type": "click", "pos": [350, 262]},
        {"at": 4.0, "type": "click", "pos": [270, 177]},
    ]
    for i, name in enumerate(PAGES):
        at = TOUR_START + TOUR_STEP * i
        # Away from the book for a moment, so the page before is lost and its scene cleared.
        events.append({"at": round(at - 0.3, 2), "type": "camera", "book": False})
        events.append({"at": at, "type": "camera", "book": True, "page": name,
                       "distance": 1.9, "tilt": 35, "rotation": 3 if i % 2 else -3})
    return {"events": events}


def dumps(value):
    """JSON with objects indented and short lists of numbers or texts on one line."""
    text = json.dumps(value, indent=1, ensure_ascii=False)
    text = re.sub(r"\[\s*((?:-?[0-9.e+-]+|\"[^\"\n]*\"|true|false)"
                  r"(?:,\s*(?:-?[0-9.e+-]+|\"[^\"\n]*\"|true|false))*)\s*\]",
                  lambda m: "[" + re.sub(r",\s+", ", ", m.group(1)) + "]", text)
    # References and other one-field objects, on one line too.
    return re.sub(r"\{\s*(\"[^\"\n]*\": (?:-?[0-9.e+-]+|\"[^\"\n]*\"|true|false|\[[^\]\n]*\]))"
                  r"\s*\}", lambda m: "{" + m.group(1) + "}", text)


# What a child does, as the README's page table says it.
TABLE_DOES = {
    "song": "sings along ({song}): `KaraokeText`, `TimerKaraoke`, `CharacterUIKaraoke`",
    "toy": "plays a toy ({toy}): `UIMusicalView`, `UIMusicalButtonView`",
    "tap": "taps the screen: `TapAnimation` on {star}",
    "hit": "taps a friend: `HitToAnimator` ({hits})",
    "lights": "watches the lamps: `ParticleLightMusicController`",
    "floor": "dances: `FloorLight`",
    "gift": "catches presents: `SantaGame`, `MeshokBehaviour`, `FXManager`",
}


def table():
    """The README's page table."""
    rows = ["| # | page | theme | cast | what a child does | decoration |",
            "|---|---|---|---|---|---|"]
    for i, name in enumerate(PAGES):
        plan, theme = PAGE_PLAN[name], THEMES[i % len(THEMES)]
        does = [TABLE_DOES[d].format(song=plan.get("song", "").replace("_", " "),
                                     toy=plan.get("toy", ""), star=plan.get("star", ""),
                                     hits=", ".join(plan.get("hits", [])))
                for d in plan["do"]]
        if any(k in plan["do"] for k in ("hit", "tap", "floor", "lights")):
            does.append("`FinishButtonTrigger`")
        fx = plan.get("fx", [])
        decoration = ["lights, particles"]
        if plan.get("pond"):
            decoration.append("pond")
        if plan.get("rainbow") or (theme == "party" and "lights" not in plan["do"]):
            decoration.append("projector")
        if plan.get("rain"):
            decoration.append("rain")
        if theme == "meadow":
            decoration.append("`Cloud`")
        if theme == "night":
            decoration.append("`Stars`, `ParallaxComponent`")
        if "halos" in fx:
            decoration.append("`VFXSceneLightController`, `LightCookieScaler`")
        if "sparkle" in fx:
            decoration.append("tap sparkles")
        rows.append("| %d | %s | %s | %s | %s | %s |" % (
            i + 1, name, theme, ", ".join(c[0] for c in plan["cast"]), "; ".join(does),
            ", ".join(decoration)))
    return "\n".join(rows)


def main():
    if sys.argv[1:] == ["--table"]:
        print(table())
        return
    if sys.argv[1:] == ["--tour"]:
        with open(os.path.join(ROOT, "scripts", "tour.json"), "w", encoding="utf-8") as f:
            f.write(dumps(tour_script()) + "\n")
        return
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(CONTENT, "Pages")
    os.makedirs(out, exist_ok=True)
    for index, name in enumerate(PAGES):
        page = make_page(index, name)
        with open(os.path.join(out, name + ".json"), "w", encoding="utf-8") as f:
            f.write(dumps(page) + "\n")
    print("wrote %d pages to %s" % (len(PAGES), out))


if __name__ == "__main__":
    main()
