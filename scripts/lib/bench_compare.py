"""Runs the benchmark programs of two builds alternately and prints both medians per benchmark.

Each repetition runs the old program of a benchmark file, then the new one, so both see the
same machine. A benchmark's value in one run is its own "median_ms" counter when it reports
one, else its real time per iteration; the table shows the median over the repetitions.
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


def key(run):
    # A changed iteration count must not make two benchmarks of one.
    return re.sub(r"/iterations:\d+", "", run.get("run_name") or run["name"])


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


def matches(path, bench_filter):
    """Whether a program has a benchmark that the filter selects."""
    if not bench_filter:
        return True
    result = subprocess.run([path, "--benchmark_list_tests=true",
                             "--benchmark_filter=" + bench_filter],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return result.returncode == 0 and result.stdout.strip() != ""


def show(ns):
    if ns is None:
        return "-"
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3f} {unit}"
    return f"{ns:.1f} ns"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--old", required=True, help="folder of the old benchmark programs")
    parser.add_argument("--new", required=True, help="folder of the new benchmark programs")
    parser.add_argument("--label", required=True, help="name of the old revision")
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--filter", default="")
    args = parser.parse_args()

    old, new = programs(args.old), programs(args.new)
    failed = False
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        for name in sorted(set(old) | set(new)):
            sides = [(side, p[name]) for side, p in (("old", old), ("new", new)) if name in p]
            sides = [(side, path) for side, path in sides if matches(path, args.filter)]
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
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
