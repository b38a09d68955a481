#!/usr/bin/env python3
"""Summarises the balance runs' JSON summaries (one file a run) into a Markdown table per
autopilot profile and an SVG chart of the win rate and the median time to win per map."""

import argparse
import json
import math
import pathlib
import statistics
from xml.sax.saxutils import escape

COLOURS = ["#2f6fb0", "#e07b39", "#4a9a4a", "#9a4a9a"]


def load(runs_dir):
    runs = {}
    for path in sorted(pathlib.Path(runs_dir).glob("*.json")):
        profile = path.stem.split("-")[0]
        with open(path) as f:
            run = json.load(f)
        runs.setdefault(profile, {}).setdefault(run["scene_index"], []).append(run)
    return runs


def percentile(values, share):
    """The value below which `share` of the values lie (nearest rank)."""
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, math.ceil(share * len(ordered)) - 1))]


def stays(runs):
    """How long the runs held one level, and where the car drove meanwhile: the stall and the
    road-edge figures. Summaries written before these were counted give none."""
    if not all("longest_level_seconds" in r for r in runs):
        return {}
    longest = [r["longest_level_seconds"] for r in runs]
    return {
        "held_60": sum(v > 60 for v in longest),
        "stay_median": statistics.median(longest),
        "stay_p90": percentile(longest, 0.9),
        "stay_max": max(longest),
        "edge": statistics.mean(r["edge_share"] for r in runs),
        "edge_worst_run": max(r["edge_share_worst_level"] for r in runs),
        "edge_worst": worst_level_edge(runs),
    }


def worst_level_edge(runs, least_seconds=60.0):
    """The largest share of time on the outer edge at one level, over all the runs' time at it;
    levels the runs held for less than a minute in all are left out."""
    if not all("level_seconds" in r for r in runs):
        return None
    shares = []
    for level in range(len(runs[0]["level_seconds"])):
        held = sum(r["level_seconds"][level] for r in runs)
        if held >= least_seconds:
            shares.append(sum(r["level_edge_seconds"][level] for r in runs) / held)
    return max(shares, default=0.0)


def figures(runs):
    won = [r for r in runs if r["result"] == "won"]
    minutes = sum(r["game_seconds"] for r in runs) / 60.0
    mean = lambda key: sum(r[key] for r in runs) / len(runs)
    return {
        "name": runs[0]["scene"],
        "runs": len(runs),
        "win_rate": len(won) / len(runs),
        "time_to_win": statistics.median(r["game_seconds"] for r in won) if won else None,
        "lost": sum(r["result"] == "lost" for r in runs) / len(runs),
        "lives_lost": mean("lives_lost"),
        "merges_per_minute": sum(r["merges"] for r in runs) / minutes if minutes else 0.0,
        "pickups": mean("pickups"),
        "shots": mean("shots_fired"),
        "won_p90": percentile([r["game_seconds"] for r in won], 0.9) if won else None,
        "lost_2048": sum(r["result"] == "lost" and r["level_index"] >= 10 for r in runs),
        **stays(runs),
    }


def table(profile, by_map):
    lines = [f"### Profile `{profile}`", "",
             "| map | runs | win rate | median time to win (s) | 90th pct. time to win (s) | lost | "
             "lives lost | merges / min | pick-ups | shots | held a level > 60 s | "
             "longest stay, median / 90th pct. / max (s) | time on the outer edge, mean / "
             "worst level / worst level of one run | lost at 2048 |",
             "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
    seconds = lambda v: f"{v:.0f}" if v is not None else "–"
    for index in sorted(by_map):
        f = by_map[index]
        if "held_60" in f:
            held = f"{f['held_60']} ({100 * f['held_60'] / f['runs']:.0f} %)"
            stay = f"{f['stay_median']:.0f} / {f['stay_p90']:.0f} / {f['stay_max']:.0f}"
            worst = f"{100 * f['edge_worst']:.0f} %" if f["edge_worst"] is not None else "–"
            edge = f"{100 * f['edge']:.0f} % / {worst} / {100 * f['edge_worst_run']:.0f} %"
        else:
            held = stay = edge = "–"
        lines.append(f"| {index} {f['name']} | {f['runs']} | {100 * f['win_rate']:.0f} % | "
                     f"{seconds(f['time_to_win'])} | {seconds(f['won_p90'])} | "
                     f"{100 * f['lost']:.0f} % | {f['lives_lost']:.1f} | "
                     f"{f['merges_per_minute']:.1f} | {f['pickups']:.1f} | {f['shots']:.1f} | "
                     f"{held} | {stay} | {edge} | {f['lost_2048']} |")
    return "\n".join(lines) + "\n"


def panel(x0, width, height, title, maps, series, top, unit):
    """Grouped bars: one group a map, one bar a profile."""
    parts = [f'<text x="{x0 + width / 2}" y="24" text-anchor="middle" font-size="16">'
             f'{escape(title)}</text>']
    plot_top, plot_bottom, left = 40, height - 40, x0 + 50
    plot_w = width - 60
    for k in range(5):
        value = top * k / 4
        y = plot_bottom - (plot_bottom - plot_top) * k / 4
        parts.append(f'<line x1="{left}" y1="{y}" x2="{left + plot_w}" y2="{y}" '
                     f'stroke="#dddddd"/>')
        parts.append(f'<text x="{left - 6}" y="{y + 4}" text-anchor="end" font-size="11">'
                     f'{value:.0f}{unit}</text>')
    group = plot_w / max(1, len(maps))
    bar = group * 0.8 / max(1, len(series))
    for g, (index, name) in enumerate(maps):
        gx = left + g * group + group * 0.1
        parts.append(f'<text x="{left + g * group + group / 2}" y="{plot_bottom + 16}" '
                     f'text-anchor="middle" font-size="11">{escape(name)}</text>')
        for s, (_, values) in enumerate(series):
            value = values.get(index)
            if value is None:
                continue
            h = (plot_bottom - plot_top) * min(value, top) / top if top else 0
            parts.append(f'<rect x="{gx + s * bar:.1f}" y="{plot_bottom - h:.1f}" '
                         f'width="{bar - 1:.1f}" height="{h:.1f}" '
                         f'fill="{COLOURS[s % len(COLOURS)]}"/>')
    return parts


def chart(report, path):
    profiles = list(report)
    maps = sorted({(i, report[p][i]["name"]) for p in profiles for i in report[p]})
    width, height = 1000, 380
    wins = [(p, {i: 100 * f["win_rate"] for i, f in report[p].items()}) for p in profiles]
    times = [(p, {i: f["time_to_win"] for i, f in report[p].items()}) for p in profiles]
    longest = max([v for _, vs in times for v in vs.values() if v is not None] or [1])
    top_time = 60 * math.ceil(longest * 1.05 / 60)
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
             f'font-family="DejaVu Sans, sans-serif">',
             f'<rect width="{width}" height="{height}" fill="#ffffff"/>']
    parts += panel(0, width / 2, height - 20, "Win rate", maps, wins, 100, " %")
    parts += panel(width / 2, width / 2, height - 20, "Median time to win (game seconds)", maps,
                   times, top_time, "")
    for s, p in enumerate(profiles):
        x = 60 + s * 140
        parts.append(f'<rect x="{x}" y="{height - 22}" width="14" height="14" '
                     f'fill="{COLOURS[s % len(COLOURS)]}"/>')
        parts.append(f'<text x="{x + 20}" y="{height - 10}" font-size="13">{escape(p)}</text>')
    parts.append("</svg>")
    pathlib.Path(path).write_text("\n".join(parts) + "\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("runs")
    parser.add_argument("markdown")
    parser.add_argument("svg")
    parser.add_argument("--seconds", default="?")
    parser.add_argument("--profiles", default="")
    args = parser.parse_args()
    runs = load(args.runs)
    order = [p for p in args.profiles.split(",") if p in runs] or sorted(runs)
    report = {p: {i: figures(r) for i, r in runs[p].items()} for p in order}
    seeds = max((f["runs"] for p in report.values() for f in p.values()), default=0)
    text = [f"## Balance: {seeds} seeds a map, at most {args.seconds} game seconds a run", "",
            "Win rate: runs that reached 2048; lost: runs that ran out of lives. Lives lost, "
            "pick-ups and shots are means a run; merges per minute are over all runs' game time. "
            "A stay is the game time a run held one level below 2048; the outer edge is the "
            "outermost 1.5 units the car can steer to on either side; its worst level is the "
            "largest share at one level over all runs' time there (levels held a minute or more "
            "in all), and of one run, in one level it held 5 s or more; lost at 2048 counts lost "
            "runs that reached 2048.",
            ""]
    text += [table(p, report[p]) for p in order]
    pathlib.Path(args.markdown).write_text("\n".join(text))
    chart(report, args.svg)


if __name__ == "__main__":
    main()
