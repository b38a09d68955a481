#!/usr/bin/env python3
"""Writes the seed corpora and the dictionary of the fuzz harnesses into OUT: the shipped content,
the game's action set, small clips and command lines, and every key and name the content uses."""

import json
import pathlib
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
CONTENT = ROOT / "content"


def write(folder, name, data):
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data if isinstance(data, bytes) else data.encode())


def wav(channels, rate, frames, extra_chunk=False):
    samples = b"".join(struct.pack("<h", (i * 977) % 65536 - 32768) for i in range(frames * channels))
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * 2, channels * 2, 16)
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt
    if extra_chunk:
        chunks += b"LIST" + struct.pack("<I", 5) + b"INFO!" + b"\0"
    chunks += b"data" + struct.pack("<I", len(samples)) + samples
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def collect(value, words):
    if isinstance(value, dict):
        for key, item in value.items():
            words.add(key)
            collect(item, words)
    elif isinstance(value, list):
        for item in value:
            collect(item, words)
    elif isinstance(value, str) and len(value) < 64:
        words.add(value)


def main():
    out = pathlib.Path(sys.argv[1])
    words = set()
    for file in sorted(CONTENT.rglob("*.json")):
        text = file.read_text()
        collect(json.loads(text), words)
        name = str(file.relative_to(CONTENT)).replace("/", "_")
        write(out / "content", name, text)

    actions = (CONTENT / "Input" / "PlayerInput.json").read_text()
    collect(json.loads(actions), words)
    write(out / "action_set", "player_input.json", actions)

    write(out / "preferences", "settings.json",
          '{\n    "currentScene": 4,\n    "inputMethod": 2,\n    "musicVolume": 0.5,\n'
          '    "soundVolume": 1.0\n}\n')
    write(out / "preferences", "empty.json", "{}\n")

    write(out / "audio_clip", "mono.wav", wav(1, 22050, 64))
    write(out / "audio_clip", "stereo.wav", wav(2, 44100, 32, extra_chunk=True))

    lines = [
        ["--headless", "--scene", "2", "--seconds", "60", "--seed", "1", "--autopilot"],
        ["--headless", "--press", "N@30,U@31.5", "--no-ads", "--summary-json", "out.json"],
        ["--content", "content", "--prefs", "p.json", "--version"],
        ["--help"],
    ]
    for i, args in enumerate(lines):
        write(out / "command_line", f"line{i}", "\0".join(args))

    entries = sorted(w for w in words if w and all(32 <= ord(c) < 127 for c in w))
    flags = ["--headless", "--scene", "--seconds", "--seed", "--content", "--prefs", "--press",
             "--no-ads", "--autopilot", "--summary-json", "--help", "--version"]
    dictionary = [json.dumps(json.dumps(w)) for w in entries + flags]
    dictionary += ['"{"', '"}"', '"["', '"]"', '":"', '","', '"true"', '"null"', '"1e999"',
                   '"RIFF"', '"WAVE"', '"fmt "', '"data"']
    (out / "fuzz.dict").write_text("\n".join(dictionary) + "\n")


if __name__ == "__main__":
    main()
