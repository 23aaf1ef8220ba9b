#!/usr/bin/env python3
"""Runs two builds of the Linux program over the same projects and compares
everything they leave: result files (byte for byte), stdout, stderr and the
exit status. For changes that must not alter any output.

    compare-binaries.py OLD_ZENKARO NEW_ZENKARO ROOT... [--switches S ...]

Every .vbp and .vbg file under each ROOT is checked once per switch set
(default: a few sets that cover the list and CSV forms, the fixed log, the
function list and tag-jump numbering). The projects are copied to a
temporary folder first, so the ROOTs are never written. Extra arguments
after --args are passed to both programs before the switches (e.g.
--args --jobs 4 for the new one only is not possible: both get them).
Exits 1 when anything differs, listing the first differences.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

DEFAULT_SWITCHES = [
    "/O1/P1/A1/U1/B1/M1/D1/F1/C1/I1/W1/E1/N1/G1/S0/H0/L0",
    "/O1/P1/A1/U1/B1/M1/D1/F1/C1/I1/W1/E1/N1/G1/S1/H1/L0/~CSV",
    "/G0/H1/~PLUS",
    "/L1",
]


def projects_under(root):
    for folder, _, files in sorted(os.walk(root)):
        for name in sorted(files):
            if name.lower().endswith((".vbp", ".vbg")):
                yield os.path.join(folder, name)


def result_files(tree):
    found = {}
    for folder, _, files in os.walk(tree):
        for name in files:
            if name.upper().endswith((".ERR", ".CSV")):
                path = os.path.join(folder, name)
                with open(path, "rb") as f:
                    found[os.path.relpath(path, tree)] = f.read()
    return found


def run(program, tree, project, switches, log, extra):
    for path in result_files(tree):
        os.remove(os.path.join(tree, path))
    for path in os.listdir(log):
        os.remove(os.path.join(log, path))
    # "K1" ends its word list, so that the folder after it is its own.
    fixed_log = "/K1" in switches
    words = switches.replace("/K1", "") + "/~INI/~SILENT"
    args = [program] + extra + [words + ("/K1" if fixed_log else "")]
    if fixed_log:
        args.append(log)
    args.append(project)
    p = subprocess.run(args, cwd=tree, capture_output=True, timeout=3600)
    files = result_files(tree)
    files.update({"<log>/" + k: v for k, v in result_files(log).items()})
    return p.returncode, p.stdout, p.stderr, files


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("roots", nargs="+")
    ap.add_argument("--switches", nargs="*", default=DEFAULT_SWITCHES)
    ap.add_argument("--args", nargs=argparse.REMAINDER, default=[])
    a = ap.parse_args()
    old, new = os.path.realpath(a.old), os.path.realpath(a.new)
    differences = 0
    checked = 0
    with tempfile.TemporaryDirectory() as work:
        log = os.path.join(work, "log")
        os.mkdir(log)
        for i, root in enumerate(a.roots):
            tree = os.path.join(work, f"root{i}")
            shutil.copytree(root, tree, symlinks=True)
            for project in projects_under(tree):
                for switches in a.switches + [a.switches[0] + "/K1"]:
                    r_old = run(old, tree, project, switches, log, a.args)
                    r_new = run(new, tree, project, switches, log, a.args)
                    checked += 1
                    if r_old != r_new:
                        differences += 1
                        rel = os.path.relpath(project, tree)
                        what = [n for n, x, y in zip(
                            ("status", "stdout", "stderr", "files"),
                            r_old, r_new) if x != y]
                        print(f"DIFF {root}:{rel} {switches}: {what}")
                        if "files" in what:
                            for k in sorted(set(r_old[3]) | set(r_new[3])):
                                if r_old[3].get(k) != r_new[3].get(k):
                                    print(f"     {k}")
    print(f"compare-binaries: {checked} runs, {differences} differ")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
