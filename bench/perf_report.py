"""Turns the runs of bench/perf.sh into its tables, its CSV and the chart's data.

Arguments: the folder of hyperfine's JSON files (one per round of the
rebuild), the driver's CSV of the starts under Wine, the results folder, and
the file for the chart's data.
Figures are medians with their quartiles; a ratio or a difference is taken
round by round, between the two cases of that round, and then summarised the
same way.
"""

import csv
import json
import os
import statistics
import sys

ENTRIES = [0, 100, 1000, 10000]


def quartiles(values):
    values = sorted(values)
    if len(values) < 2:
        return values[0], values[0], values[0]
    q1, median, q3 = statistics.quantiles(values, n=4, method="inclusive")
    return q1, median, q3


def read_rebuild(folder):
    runs = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name)) as f:
            for result in json.load(f)["results"]:
                runs.setdefault(result["command"], []).extend(t * 1000 for t in result["times"])
    return runs


def read_starts(path):
    runs = {}
    with open(path) as f:
        for row in csv.DictReader(f):
            runs.setdefault(row["case"], []).append(float(row["ms"]))
    return runs


class Report:
    def __init__(self):
        self.rows = []

    def add(self, figure, entries, values, unit, target="", met=None):
        q1, median, q3 = quartiles(values)
        self.rows.append(
            {
                "figure": figure,
                "entries": entries,
                "runs": len(values),
                "median": median,
                "q1": q1,
                "q3": q3,
                "min": min(values),
                "max": max(values),
                "unit": unit,
                "target": target,
                "met": "" if met is None else ("yes" if met(median) else "NO"),
            }
        )
        return self.rows[-1]

    def write_csv(self, path):
        with open(path, "w", newline="") as f:
            writer = csv.DictWriter(f, fieldnames=list(self.rows[0].keys()), lineterminator="\n")
            writer.writeheader()
            for row in self.rows:
                writer.writerow(
                    {k: (f"{v:.3f}" if isinstance(v, float) else v) for k, v in row.items()}
                )


def ms(row):
    return f"{row['median']:,.0f} ms ({row['q1']:,.0f}–{row['q3']:,.0f})"


def ms1(row):
    return f"{row['median']:,.1f} ms ({row['q1']:,.1f}–{row['q3']:,.1f})"


def factor(row):
    return f"{row['median']:.2f} ({row['q1']:.2f}–{row['q3']:.2f})"


def pairs(a, b, combine):
    return [combine(x, y) for x, y in zip(a, b)]


def main():
    rebuild_folder, starts_path, results, chart_path = sys.argv[1:5]
    rebuild = read_rebuild(rebuild_folder)
    starts = read_starts(starts_path)
    report = Report()

    lines = [
        "Rebuild: the compiler's command of every add and remove, by entries in the table;",
        "median (quartiles) of %d rounds." % len(rebuild["empty"]),
        "",
        "| entries | zelk.exe | floor | empty wmain | zelk.exe / floor (≤ 1.3) | zelk.exe / empty wmain |",
        "|---:|---:|---:|---:|---:|---:|",
    ]
    empty = report.add("rebuild empty wmain", "", rebuild["empty"], "ms")
    chart = []
    for n in ENTRIES:
        zelk = report.add("rebuild zelk.exe", n, rebuild[f"zelk-{n}"], "ms")
        floor = report.add("rebuild floor", n, rebuild[f"floor-{n}"], "ms")
        to_floor = report.add(
            "rebuild zelk.exe / floor",
            n,
            pairs(rebuild[f"zelk-{n}"], rebuild[f"floor-{n}"], lambda x, y: x / y),
            "ratio",
            "<= 1.3",
            lambda v: v <= 1.3,
        )
        to_empty = report.add(
            "rebuild zelk.exe / empty wmain",
            n,
            pairs(rebuild[f"zelk-{n}"], rebuild["empty"], lambda x, y: x / y),
            "ratio",
        )
        lines.append(
            f"| {n:,} | {ms(zelk)} | {ms(floor)} | {ms(empty)} | "
            f"{factor(to_floor)} {to_floor['met']} | {factor(to_empty)} |"
        )
        chart.append(
            [n]
            + [row[k] / 1000 for row in (zelk, floor, empty) for k in ("median", "q1", "q3")]
        )

    direct, zelk1, zelk10k, cmd, list1 = (
        starts[c] for c in ("direct", "zelk-1", "zelk-10000", "cmd-file", "zelk-list-1")
    )
    help_, list10k, add10, add10k = (
        starts[c] for c in ("help", "list-10000", "add-10", "add-10000")
    )
    wine = [
        ("start the program directly", ms1(report.add("start direct", "", direct, "ms")), "", ""),
        ("zelk trivial, 1 entry", ms1(report.add("start zelk", 1, zelk1, "ms")), "", ""),
        ("zelk trivial, 10,000 entries", ms1(report.add("start zelk", 10000, zelk10k, "ms")), "", ""),
        ("a .cmd file running it", ms1(report.add("start .cmd file", "", cmd, "ms")), "", ""),
        ("zelk listing, 1 entry, build record read", ms1(report.add("zelk list", 1, list1, "ms")), "", ""),
    ]
    for label, row, target in (
        (
            "(zelk − direct) / direct",
            report.add(
                "start (zelk - direct) / direct",
                1,
                pairs(zelk1, direct, lambda z, d: (z - d) / d),
                "ratio",
                "<= 1.1",
                lambda v: v <= 1.1,
            ),
            "≤ 1.1",
        ),
        (
            "zelk / .cmd file",
            report.add(
                "start zelk / .cmd file",
                1,
                pairs(zelk1, cmd, lambda z, c: z / c),
                "ratio",
                "<= 0.7",
                lambda v: v <= 0.7,
            ),
            "≤ 0.7",
        ),
        (
            "zelk at 10,000 entries / at 1",
            report.add(
                "start zelk 10000 / zelk 1",
                "",
                pairs(zelk10k, zelk1, lambda a, b: a / b),
                "ratio",
                "0.95 to 1.05",
                lambda v: abs(v - 1) <= 0.05,
            ),
            "within 5 %",
        ),
    ):
        wine.append((label, factor(row), target, row["met"]))
    wine += [
        ("zelk-plus --help", ms1(report.add("manager --help", "", help_, "ms")), "", ""),
        ("zelk-plus --list, 10,000 entries", ms1(report.add("manager --list", 10000, list10k, "ms")), "", ""),
    ]
    row = report.add(
        "manager --list / --help",
        10000,
        pairs(list10k, help_, lambda a, b: a / b),
        "ratio",
        "<= 1.5",
        lambda v: v <= 1.5,
    )
    wine.append(("--list / --help", factor(row), "≤ 1.5", row["met"]))
    wine += [
        ("add, 10 entries, compiler failing", ms1(report.add("manager add", 10, add10, "ms")), "", ""),
        ("add, 10,000 entries, compiler failing", ms1(report.add("manager add", 10000, add10k, "ms")), "", ""),
    ]
    row = report.add(
        "manager add 10000 - add 10",
        "",
        pairs(add10k, add10, lambda a, b: a - b),
        "ms",
        "< 50",
        lambda v: v < 50,
    )
    wine.append(("add at 10,000 − add at 10", ms1(row), "< 50 ms", row["met"]))

    lines += [
        "",
        "Under Wine, started by a Windows program (CreateProcessW and a wait); median",
        "(quartiles) of %d rounds for the starts, %d for the manager." % (len(direct), len(help_)),
        "",
        "| figure | value | target | met |",
        "|---|---:|---:|:---:|",
    ]
    lines += [f"| {a} | {b} | {c} | {d} |" for a, b, c, d in wine]
    print("\n".join(lines))

    report.write_csv(os.path.join(results, "perf.csv"))
    with open(chart_path, "w") as f:
        for row in chart:
            f.write("\t".join(f"{v:,}" if i == 0 else f"{v:.4f}" for i, v in enumerate(row)) + "\n")


main()
