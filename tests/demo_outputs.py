#!/usr/bin/env python3
"""Records what quillmar-cli writes in the demo, and compares a later run with the record.

    tests/demo_outputs.py record DIR [--cli PATH]
    tests/demo_outputs.py compare DIR [--cli PATH]

Each command runs with a fresh data folder (--home) against the built-in fake web (--demo).
Its standard output, its exit status and the files it wrote into the data folder are kept in
DIR, normalised so that runs can be compared: timings, dates, times, edition numbers and the
temporary folder's name are masked, and what depends on the order in which engines running side
by side answered is settled: lists of records and the lines of files written in arrival order
are compared sorted, a row's source and an engine's counts are masked (two engines that find
the same row race for it). `compare` exits 1 and shows
the first differences when a command's output changed; use it before and after a change that
must not change behaviour.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

# name, arguments after "--demo" (a fixed set of queries over every feature with JSON output)
COMMANDS = [
    ("search", ["search", "--format", "json", "big", "cat"]),
    ("search-exact", ["search", "--mode", "exact", "--format", "json", "jazz"]),
    ("search-templates", ["search", "--engines", "Owlfind,Mossindex", "--format", "json", "big", "cat"]),
    ("news-search", ["news-search", "--format", "json", "big", "cat"]),
    ("software-search", ["software-search", "--format", "json", "--mode", "exact", "big"]),
    ("forums", ["forums", "search", "--format", "json", "jazz"]),
    ("mp3", ["mp3", "search", "--format", "json", "jazz", "blues"]),
    ("engines", ["engines", "list", "--format", "json"]),
    ("urls", ["urls", "--kind", "web", "--format", "json", "big", "cat"]),
    ("catalogue-tree", ["catalogue", "tree", "--format", "json"]),
    ("catalogue-update", ["catalogue", "update", "--category", "MP3 & Audio", "--sub", "Players", "--format", "json"]),
    ("smart-tree", ["smart", "tree", "--path", "Books", "--format", "json"]),
    ("smart-search", ["smart", "search", "--format", "json", "Books/Arts & Photography/Architecture Books"]),
    ("news-tree", ["news", "tree", "--format", "json"]),
    ("news-update", ["news", "update", "--group", "0", "--node", "1", "--format", "json"]),
    ("news-channels", ["news", "channels", "--format", "json"]),
    ("currency", ["currency", "--service", "ecb", "--format", "json", "--", "100", "USD", "JPY"]),
    ("currency-rates", ["currency", "rates", "--format", "json"]),
    ("whois", ["whois", "--service", "rdap", "--format", "json", "example.com"]),
    ("units", ["units", "--category", "Length", "--format", "json", "--", "1", "Meter"]),
    ("recording", ["recording", "audio", "--format", "json", "--", "60", "minutes"]),
    ("options", ["options", "list", "--format", "json"]),
    ("language", ["language", "list", "--format", "json"]),
]

MASKS = [
    (re.compile(r'"(ms|elapsed_ms|time_ms|seconds)": -?\d+(\.\d+)?'), r'"\1": 0'),
    (re.compile(r"\b\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2})?(\.\d+)?(Z|[+-]\d{2}:?\d{2})?"), "<datetime>"),
    (re.compile(r"\b\d{4}-\d{2}-\d{2}\b"), "<date>"),
    (re.compile(r"\b\d{8}\b"), "<date8>"),
    (re.compile(r"\b\d{1,2}:\d{2}(:\d{2})?\b"), "<time>"),
    (re.compile(r"\b\d{1,2} (January|February|March|April|May|June|July|August|September|October|November|December) \d{4}\b"), "<day>"),
    (re.compile(r"(edition|Edition|version|Version)[ =:\"]+[0-9.]+"), r"\1 <n>"),
    (re.compile(r"\bin \d+(\.\d+)? s\b"), "in <n> s"),
    (re.compile(r"\d{7,}"), "<n>"),  # counters of the clock (the demo's news addresses, expiries)
]


def normalise(text, home):
    text = text.replace(home, "<home>")
    for pattern, replacement in MASKS:
        text = pattern.sub(replacement, text)
    return text


# Figures of an engine that depend on which of two engines listed a shared row first.
RACY = {"pages", "results", "duplicates", "merged", "bytes", "ms", "count", "items"}
# What identifies a listed row; its other columns come from whichever engine listed it first.
IDENTITY = ("location", "url", "address", "name")


def settled(doc):
    """The document with what depends on arrival order taken out: lists of records sorted,
    a row's source and an engine's figures masked (two engines finding the same row race for
    it), the rest as it is."""
    if isinstance(doc, dict):
        if isinstance(doc.get("rows"), list):  # a search's rows: by what identifies them
            doc = dict(doc)
            doc["rows"] = sorted({json.dumps({k: r[k] for k in IDENTITY if k in r}, sort_keys=True)
                                  for r in doc["rows"] if isinstance(r, dict)})
        return {k: (0 if k in RACY and isinstance(v, (int, float)) else
                     "<engine>" if k == "source" else settled(v)) for k, v in doc.items()}
    if isinstance(doc, list):
        items = [settled(v) for v in doc]
        if items and all(isinstance(v, dict) for v in items):
            items.sort(key=lambda v: json.dumps(v, sort_keys=True, ensure_ascii=False))
        return items
    return doc


def run(cli, name, args):
    with tempfile.TemporaryDirectory(prefix="qm-demo-") as home:
        done = subprocess.run([cli, "--home", home, "--demo"] + args, capture_output=True, timeout=300,
                              env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        out = normalise(done.stdout.decode("utf-8", "replace"), home)
        try:
            out = json.dumps(settled(json.loads(out)), indent=1, sort_keys=True, ensure_ascii=False)
        except ValueError:
            pass
        files = {}
        for folder, _, names in os.walk(home):
            for n in names:
                path = os.path.join(folder, n)
                rel = normalise(os.path.relpath(path, home), home)
                if rel.startswith(("Sounds/", "GFX/", "Language/", "News/", "Engines/")):
                    continue  # the bundled data every folder receives
                with open(path, "rb") as f:
                    text = normalise(f.read().decode("utf-8", "replace"), home)
                # Lists written in arrival order: compared by the addresses they hold, once each
                # (a row's other columns come from the engine that listed it first).
                lines = text.splitlines()
                addresses = sorted({l for l in lines if re.match(r"https?://", l)})
                files[rel] = "\n".join(addresses) if addresses else "\n".join(sorted(lines))
        return {"command": args, "exit": done.returncode, "stdout": out, "files": files}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("action", choices=["record", "compare"])
    parser.add_argument("dir")
    parser.add_argument("--cli", default=os.path.join(os.path.dirname(__file__), "..", "build", "release", "src", "cli",
                                                      "quillmar-cli"))
    a = parser.parse_args()
    os.makedirs(a.dir, exist_ok=True)
    changed = 0
    for name, args in COMMANDS:
        got = run(a.cli, name, args)
        path = os.path.join(a.dir, name + ".json")
        if a.action == "record":
            with open(path, "w", encoding="utf-8") as f:
                json.dump(got, f, indent=1, sort_keys=True, ensure_ascii=False)
            print(f"{name}: exit {got['exit']}, {len(got['stdout'])} bytes, {len(got['files'])} files")
            continue
        with open(path, encoding="utf-8") as f:
            want = json.load(f)
        if got == want:
            print(f"{name}: same")
            continue
        changed += 1
        print(f"{name}: CHANGED")
        for key in ("exit", "stdout"):
            if got[key] != want[key]:
                g, w = str(got[key]).splitlines(), str(want[key]).splitlines()
                for i, (x, y) in enumerate(zip(g, w)):
                    if x != y:
                        print(f"  {key} line {i + 1}:\n    was: {y}\n    now: {x}")
                        break
                else:
                    print(f"  {key}: {len(w)} lines were, {len(g)} now")
        for f in sorted(set(got["files"]) | set(want["files"])):
            if got["files"].get(f) != want["files"].get(f):
                print(f"  file {f} differs" if f in got["files"] and f in want["files"] else f"  file {f} only in one run")
    if a.action == "compare":
        print(f"{changed} of {len(COMMANDS)} commands changed")
    return 1 if changed else 0


if __name__ == "__main__":
    sys.exit(main())
