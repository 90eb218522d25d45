"""Runs the benchmark programs of two builds alternately and prints both medians per benchmark.

Each repetition runs the old program of a benchmark file, then the new one, so both see the
same machine. A benchmark's value in one run is its own "median_ms" counter when it reports
one, else its real time per iteration; the table shows the median over the repetitions.
With --goals, the goals of that file (its head says how they are written) are judged on the
medians after the table; the exit status is 1 when one is not met.
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def programs(folder):
    """The benchmark programs of a build, by file name."""
    found = {}
    if os.path.isdir(folder):
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if name.startswith("bench_") and os.path.isfile(path) and os.access(path, os.X_OK):
                found[name] = path
    return found


def key_of(name):
    # A changed iteration count must not make two benchmarks of one.
    return re.sub(r"/iterations:\d+", "", name)


def key(run):
    return key_of(run.get("run_name") or run["name"])


def value_ns(run):
    if "median_ms" in run:
        return float(run["median_ms"]) * 1e6
    return float(run["real_time"]) * UNIT_NS.get(run.get("time_unit", "ns"), 1.0)


def run_once(path, bench_filter, out_dir):
    """One run of a program: {benchmark: value in ns}, or None when it failed."""
    out = os.path.join(out_dir, "run.json")
    command = [path, "--benchmark_format=console", "--benchmark_out=" + out,
               "--benchmark_out_format=json"]
    if bench_filter:
        command.append("--benchmark_filter=" + bench_filter)
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True)
    if result.returncode != 0:
        sys.stderr.write(result.stderr)
        return None
    try:
        with open(out, encoding="utf-8") as f:
            data = json.load(f)
    except (OSError, ValueError) as e:
        sys.stderr.write(f"{path}: unreadable output ({e})\n")
        return None
    values = {}
    for run in data.get("benchmarks", []):
        if run.get("run_type", "iteration") != "iteration" or run.get("error_occurred"):
            continue
        values.setdefault(key(run), []).append(value_ns(run))
    return {k: statistics.median(v) for k, v in values.items()}


def listed(path, bench_filter):
    """The names of a program's benchmarks that the filter selects (all without one)."""
    command = [path, "--benchmark_list_tests=true"]
    if bench_filter:
        command.append("--benchmark_filter=" + bench_filter)
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True)
    if result.returncode != 0:
        return []
    # A program may say something else on its output first; a name has no spaces.
    return [key_of(line.strip()) for line in result.stdout.splitlines()
            if line.strip() and not any(c.isspace() for c in line.strip())]


def show(ns):
    if ns is None:
        return "-"
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3f} {unit}"
    return f"{ns:.1f} ns"


UNITS = "ns, us, ms or s"
SYNTAX = "NAMES [except NAMES] at most LIMIT, LIMIT being 100 ms, 1.0 x old NAME or 1.5 x new NAME"


class GoalError(Exception):
    pass


class Goal:
    """One line of a goals file: which benchmarks of the working tree, and their limit."""

    def __init__(self, where, text):
        self.where, self.text = where, text
        tokens = text.split()
        if len(tokens) >= 3 and tokens[1] == "except":
            names, exempt, rest = tokens[0], tokens[2], tokens[3:]
        else:
            names, exempt, rest = tokens[0], None, tokens[1:]
        if rest[:2] != ["at", "most"]:
            raise GoalError(f"{where}: expected {SYNTAX}")
        self.names = self.compile(names)
        self.exempt = self.compile(exempt) if exempt else None
        limit = rest[2:]
        joined = re.fullmatch(r"([0-9.]+)([a-z]+)", limit[0]) if len(limit) == 1 else None
        if joined:
            limit = [joined.group(1), joined.group(2)]
        try:
            number = float(limit[0]) if limit else None
        except ValueError:
            number = None
        if number is None or number < 0:
            raise GoalError(f"{where}: expected a number after \"at most\" ({SYNTAX})")
        # A time, or a multiple of a reference benchmark on one side.
        self.limit_ns = self.factor = self.side = self.reference = None
        if len(limit) == 2:
            if limit[1] not in UNIT_NS:
                raise GoalError(f"{where}: the unit of a time is one of {UNITS}")
            self.limit_ns = number * UNIT_NS[limit[1]]
        elif len(limit) == 4 and limit[1] == "x" and limit[2] in ("old", "new"):
            self.factor, self.side, self.reference = limit[0], limit[2], limit[3]
            groups = [int(g) for g in re.findall(r"\\(\d+)", self.reference)]
            if groups and max(groups) > self.names.groups:
                raise GoalError(f"{where}: {names} has no group \\{max(groups)}")
        else:
            raise GoalError(f"{where}: expected {SYNTAX}")

    def compile(self, pattern):
        try:
            return re.compile(pattern)
        except re.error as e:
            raise GoalError(f"{self.where}: {pattern} is not a regular expression ({e})")

    def judge(self, values, selected, existing):
        """[(benchmark, value, limit, limit's text, met)] for the benchmarks the filter
        selected, or None when it selected none of this goal's benchmarks."""
        subjects = [n for n in selected["new"] if self.applies(n)]
        if not subjects:
            if any(self.applies(n) for n in existing["new"]):
                return None
            return [(f"(no benchmark matches {self.names.pattern})", None, None, "", False)]
        rows = []
        for name in subjects:
            value = values["new"].get(name)
            if self.limit_ns is not None:
                limit, text = self.limit_ns, show(self.limit_ns)
            else:
                reference = self.names.fullmatch(name).expand(self.reference)
                if reference not in selected[self.side] and reference in existing[self.side]:
                    continue  # left out by the filter
                base = values[self.side].get(reference)
                limit = float(self.factor) * base if base is not None else None
                text = f"{self.factor} x {show(base)} ({self.side} {reference})"
                if limit is not None:
                    text += f" = {show(limit)}"
            rows.append((name, value, limit, text,
                         value is not None and limit is not None and value <= limit))
        return rows or None

    def applies(self, name):
        return bool(self.names.fullmatch(name)) and not (
            self.exempt and self.exempt.fullmatch(name))


def read_goals(path):
    """The goals of a file, in its order; GoalError names the line that cannot be read."""
    label = os.path.join(os.path.basename(os.path.dirname(path)), os.path.basename(path))
    goals = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            text = line.split("#", 1)[0].strip()
            if text:
                goals.append(Goal(f"{label}:{number}", text))
    return goals


def print_goals(goals, values, selected, existing):
    """Prints each goal the filter left in with what it compared; True when all are met."""
    judged = [(goal, goal.judge(values, selected, existing)) for goal in goals]
    judged = [(goal, rows) for goal, rows in judged if rows is not None]
    if not judged:
        return True
    cells = [("  " + name, show(value), "met" if met else "NOT met",
              "at most " + text if text else "")
             for _, rows in judged for name, value, _, text, met in rows]
    widths = [max(len(c[i]) for c in cells) for i in range(3)]
    print()
    print("Goals")
    for goal, rows in judged:
        verdict = "met" if all(row[4] for row in rows) else "NOT met"
        print(f"{goal.where}  {' '.join(goal.text.split())}: {verdict}")
        for name, value, verdict, text in cells[:len(rows)]:
            print("  ".join((name.ljust(widths[0]), value.rjust(widths[1]),
                             verdict.ljust(widths[2]), text)).rstrip())
        cells = cells[len(rows):]
    return all(all(row[4] for row in rows) for _, rows in judged)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--old", required=True, help="folder of the old benchmark programs")
    parser.add_argument("--new", required=True, help="folder of the new benchmark programs")
    parser.add_argument("--label", required=True, help="name of the old revision")
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--filter", default="")
    parser.add_argument("--goals", help="file of goals to judge after the table")
    args = parser.parse_args()

    goals = []
    if args.goals and os.path.exists(args.goals):
        try:
            goals = read_goals(args.goals)
        except (OSError, GoalError) as e:
            print(e, file=sys.stderr)
            return 2

    old, new = programs(args.old), programs(args.new)
    failed = False
    rows = []
    # The names each side's programs have, and those of them the filter selects.
    selected = {"old": [], "new": []}
    existing = {"old": [], "new": []}
    with tempfile.TemporaryDirectory() as tmp:
        for name in sorted(set(old) | set(new)):
            sides = []
            for side, progs in (("old", old), ("new", new)):
                if name not in progs:
                    continue
                chosen = listed(progs[name], args.filter)
                selected[side] += chosen
                existing[side] += listed(progs[name], "") if args.filter and goals else chosen
                if chosen:
                    sides.append((side, progs[name]))
            if not sides:
                continue
            print(f"{name}: {args.repetitions} x {' and '.join(s for s, _ in sides)}",
                  file=sys.stderr, flush=True)
            samples = {"old": {}, "new": {}}
            for _ in range(max(1, args.repetitions)):
                for side, path in sides:
                    values = run_once(path, args.filter, tmp)
                    if values is None:
                        failed = True
                        continue
                    for bench, v in values.items():
                        samples[side].setdefault(bench, []).append(v)
            benches = list(samples["old"])
            benches += [b for b in samples["new"] if b not in samples["old"]]
            for bench in benches:
                o = samples["old"].get(bench)
                n = samples["new"].get(bench)
                rows.append((bench, statistics.median(o) if o else None,
                             statistics.median(n) if n else None))

    head = ("benchmark", f"median {args.label}", "median working tree", "ratio")
    table = [head]
    for bench, o, n in rows:
        ratio = f"{n / o:.3f}" if o and n else "-"
        table.append((bench, show(o), show(n), ratio))
    widths = [max(len(r[i]) for r in table) for i in range(4)]
    for i, r in enumerate(table):
        print(r[0].ljust(widths[0]), *(c.rjust(w) for c, w in zip(r[1:], widths[1:])), sep="  ")
        if i == 0:
            print("  ".join("-" * w for w in widths))
    values = {"old": {b: o for b, o, _ in rows if o is not None},
              "new": {b: n for b, _, n in rows if n is not None}}
    if goals and not print_goals(goals, values, selected, existing):
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
