#!/usr/bin/env python3
"""Random projects checked with one job and with several: everything the
program leaves (result files, standard output, standard error, exit status)
must be the same byte for byte.

With one job each member goes straight to the result file. With more, the
members are analysed in worker threads and their output is given out in
member order by the run's thread: a member's finding lines are joined in
one buffer and written in one go (in pieces when it is large), and the
cross-reference workers' candidate lists are merged at the end. One job is
the plain rule these must give.

The projects come from the benchmark's generator (bench/gen_project.py)
with a seed of their own, small, and each gets some of: a member that is
missing, a member whose analysis breaks off part-way (after it declared
module-level variables), a member listed twice, a finding on a line of
half a megabyte (its lines go out in pieces).

  jobs_differential_test.py ZENKARO_BINARY SOURCE_DIR
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

ALL = "/O1/P1/A1/U1/B1/M1/D1/F1/C1/I1/W1/E1/N1/G1/S0/H0/L0/~INI/~SILENT"
SWITCH_SETS = [
    [ALL],
    ["/O1/P1/A1/U1/B1/M1/D1/F1/C1/I1/W1/E1/N1/G1/S1/H1/L0/~CSV/~INI/~SILENT"],
    ["/L1/~INI/~SILENT"],
    ["--format=gnu", ALL],
    ["--format=sarif", ALL],
]
SEEDS = [1, 2, 3, 4, 5, 6]
JOBS = [2, 3, 8]


def make_project(source_dir, folder, seed):
    sys.dont_write_bytecode = True  # nothing written into the sources
    sys.path.insert(0, os.path.join(source_dir, "bench"))
    import gen_project  # noqa: E402 (the benchmark's generator)

    rnd = random.Random(seed)
    args = argparse.Namespace(
        out_dir=folder, lines=rnd.randint(1500, 5000),
        modvar_factor=rnd.choice([0.2, 1.0, 3.0]), private_procs=0,
        private_file_lines=0, file_lines=0, only_modules=False,
        findings=rnd.choice(["usual", "heavy"]), form_controls=0)
    project = gen_project.Project(args)
    project.rnd = random.Random(seed * 7919)
    project.globals = gen_project.Cycle([], project.rnd)
    project.build()

    vbp = os.path.join(folder, "Bench.vbp")
    with open(vbp, "rb") as f:
        lines = f.read().split(b"\r\n")
    members = [k for k, line in enumerate(lines)
               if line.startswith((b"Module=", b"Class=", b"Form="))]
    names = [lines[k].split(b";")[-1].strip().decode() if b";" in lines[k]
             else lines[k].split(b"=", 1)[1].decode() for k in members]
    # (the first member is the module of globals that the others use)
    chosen = [rnd.randrange(1, len(members)) for _ in range(4)]
    # A member that cannot be opened.
    if rnd.random() < 0.7:
        os.remove(os.path.join(folder, names[chosen[0]]))
    # A member whose analysis breaks off part-way: a procedure opened
    # without "(" at its end, after what it declared and used.
    if rnd.random() < 0.7:
        with open(os.path.join(folder, names[chosen[1]]), "ab") as f:
            f.write(b"Public Property Get NoParen As Long\r\n"
                    b"End Property\r\n")
    # A finding on a long line: DoEvents with a long literal.
    if rnd.random() < 0.5:
        body = b"ab cd" * rnd.randint(20000, 120000)
        with open(os.path.join(folder, names[chosen[2]]), "ab") as f:
            f.write(b"Private Sub LongLine()\r\n    DoEvents: x = \"" + body +
                    b"\"\r\nEnd Sub\r\n")
    # A member listed twice.
    if rnd.random() < 0.5:
        lines.insert(members[-1] + 1, lines[members[chosen[3]]])
    with open(vbp, "wb") as f:
        f.write(b"\r\n".join(lines))
    return vbp


def run(program, folder, jobs, switches):
    """Everything one run leaves: its status, stdout, stderr and the bytes
    of every result file, after which the result files are removed."""
    child = subprocess.run(
        [program, "--jobs", str(jobs)] + switches +
        [os.path.join(folder, "Bench.vbp")],
        cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
        env=dict(os.environ, LC_ALL="C"))
    results = {}
    for name in sorted(os.listdir(folder)):
        if name.upper().endswith((".ERR", ".CSV")):
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                results[name] = f.read()
            os.remove(path)
    return child.returncode, child.stdout, child.stderr, results


def byte_difference(name, x, y):
    at = next((k for k in range(min(len(x), len(y))) if x[k] != y[k]),
              min(len(x), len(y)))
    return "%s differs from byte %d (%d against %d bytes): %r against %r" % (
        name, at, len(x), len(y), x[at:at + 80], y[at:at + 80])


def first_difference(a, b):
    if a[0] != b[0]:
        return "exit status %d against %d" % (a[0], b[0])
    for what, x, y in (("stdout", a[1], b[1]), ("stderr", a[2], b[2])):
        if x != y:
            return byte_difference(what, x, y)
    if sorted(a[3]) != sorted(b[3]):
        return "result files %s against %s" % (sorted(a[3]), sorted(b[3]))
    for name in sorted(a[3]):
        if a[3][name] != b[3][name]:
            return byte_difference(name, a[3][name], b[3][name])
    return None


def main():
    program = os.path.abspath(sys.argv[1])
    source_dir = os.path.abspath(sys.argv[2])
    work = tempfile.mkdtemp(prefix="zk-jobs-")
    failures = 0
    try:
        for seed in SEEDS:
            folder = os.path.join(work, "p%d" % seed)
            make_project(source_dir, folder, seed)
            for switches in SWITCH_SETS:
                one = run(program, folder, 1, switches)
                if not one[3] and not one[1]:
                    print("FAIL seed %d %s: no output at one job" %
                          (seed, " ".join(switches)))
                    failures += 1
                    continue
                for jobs in JOBS:
                    many = run(program, folder, jobs, switches)
                    why = first_difference(one, many)
                    if why:
                        print("FAIL seed %d %s --jobs %d: %s" %
                              (seed, " ".join(switches), jobs, why))
                        failures += 1
            print("ok   seed %d" % seed)
    finally:
        shutil.rmtree(work)
    if failures:
        print("jobs_differential: %d runs differ from one job" % failures)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
