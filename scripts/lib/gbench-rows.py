#!/usr/bin/env python3
"""Turns a Google Benchmark JSON report into table rows "figure|value|aim".

Usage: gbench-rows.py REPORT.json [NAME=AIM ...]
Rows are the medians of the repetitions; the CPU time and the user counters follow the real
time in the value column (on a busy machine real time is mostly waiting for a core). An aim
is looked up by the whole name first, then by ever shorter "/" prefixes ("BM_X/10", "BM_X").
A benchmark that reported an error gets a row saying so.
"""
import json
import sys


def main():
    report = json.load(open(sys.argv[1]))
    aims = dict(arg.split("=", 1) for arg in sys.argv[2:])
    for run in report.get("benchmarks", []):
        name = run.get("run_name", run["name"])
        parts = name.split("/")
        base = next(("/".join(parts[:k]) for k in range(len(parts), 0, -1)
                     if "/".join(parts[:k]) in aims), parts[0])
        if run.get("error_occurred"):
            print(f"{name}|failed: {run.get('error_message', 'error')}|{aims.get(base, '')}")
            continue
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
            continue
        label = f"{name} (median of {run['repetitions']})" if run.get("run_type") == "aggregate" else name
        value = f"{run['real_time']:.2f} {run['time_unit']}"
        counters = [f"cpu {run['cpu_time']:.2f} {run['time_unit']}"] + [
            f"{key} {run[key]:.4g}"
            for key in run
            if key not in KNOWN and isinstance(run[key], (int, float))
        ]
        if counters:
            value += " (" + ", ".join(counters) + ")"
        print(f"{label}|{value}|{aims.get(base, '')}")


KNOWN = {
    "family_index", "per_family_instance_index", "repetitions", "repetition_index", "threads",
    "iterations", "real_time", "cpu_time", "time_unit",
}

if __name__ == "__main__":
    main()
