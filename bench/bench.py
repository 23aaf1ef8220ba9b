#!/usr/bin/env python3
"""The benchmark of the Linux program: generates the benchmark projects
(gen_project.py), checks each with every check and the module-level
variable check on, pinned to one core, and prints for each the lines per
second, the peak memory and, as the floor, the time that a plain CP932
decode of the same files takes (iconv -f CP932 -t UTF-16LE). Then it tells
whether the targets hold:

  base       >= 1,000,000 lines, >= 1,000,000 lines/s, peak memory < 64 MB
  modvars10  ten times the module-level variables, same lines: <= 1.3 x base
  procs10    ten times the private procedures in one file: <= 1.3 x procs
  file200k   one 200,000-line file: per line no dearer than 2,000-line files

  bench.py [--program build/linux/zenkaro] [--work DIR] [--repeat 3]
           [--only NAME,...] [--cpu N]

Without --program it builds build/linux (Release) when the program is
missing. Generated projects are kept in --work (default: a folder under
the system's temporary folder) and reused while the generator and its
arguments stay the same. Exit status 0 when every target holds, 1 when one
is missed, 2 when a run fails.
"""

import argparse
import hashlib
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
GENERATOR = os.path.join(HERE, "gen_project.py")
ALL_CHECKS = "/O1/P1/A1/U1/B1/M1/D1/F1/C1/I1/W1/E1/N1/G1/S0/H0/L0/~INI/~SILENT"

# name: generator arguments
SCENARIOS = [
    ("base", ["--lines", "1000000"]),
    ("modvars10", ["--lines", "1000000", "--modvar-factor", "10"]),
    ("procs", ["--lines", "100000", "--only-modules", "--private-procs",
               "500", "--private-file-lines", "100000"]),
    ("procs10", ["--lines", "100000", "--only-modules", "--private-procs",
                 "5000", "--private-file-lines", "100000"]),
    ("file2k", ["--lines", "200000", "--only-modules", "--file-lines",
                "2000"]),
    ("file200k", ["--lines", "200000", "--only-modules", "--file-lines",
                  "200000"]),
]


def build_program():
    build = os.path.join(ROOT, "build", "linux")
    program = os.path.join(build, "zenkaro")
    if not os.access(program, os.X_OK):
        subprocess.check_call(["cmake", "-S", ROOT, "-B", build,
                               "-DCMAKE_BUILD_TYPE=Release"],
                              stdout=subprocess.DEVNULL)
        subprocess.check_call(["cmake", "--build", build, "-j",
                               str(os.cpu_count() or 1), "--target",
                               "zenkaro"])
    return program


def generate(work, name, gen_args):
    """The project folder of a scenario, generated unless it is current."""
    folder = os.path.join(work, name)
    stamp = hashlib.sha1((open(GENERATOR, "rb").read().hex() +
                          repr(gen_args)).encode()).hexdigest()
    stamp_file = os.path.join(folder, ".stamp")
    if os.path.exists(stamp_file) and open(stamp_file).read() == stamp:
        return folder
    if os.path.exists(folder):
        for f in os.listdir(folder):
            os.remove(os.path.join(folder, f))
    subprocess.check_call([sys.executable, GENERATOR, folder] + gen_args,
                          stdout=subprocess.DEVNULL)
    with open(stamp_file, "w") as f:
        f.write(stamp)
    return folder


def source_files(folder):
    return sorted(os.path.join(folder, f) for f in os.listdir(folder)
                  if f.lower().endswith((".bas", ".frm", ".cls")))


def count_lines(files):
    total = 0
    for f in files:
        with open(f, "rb") as h:
            total += h.read().count(b"\n")
    return total


def pin(cpu):
    return lambda: os.sched_setaffinity(0, {cpu})


def timed_run(argv, cpu, ok_status):
    """Wall seconds, CPU seconds and peak resident KB of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, preexec_fn=pin(cpu))
    stderr = child.stderr.read()
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode not in ok_status:
        sys.stderr.write(stderr.decode("utf-8", "replace"))
        raise RuntimeError("%s ended with status %d" %
                           (argv[0], child.returncode))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def best(runs):
    """The fastest of several runs, with the highest peak memory."""
    wall = min(r[0] for r in runs)
    cpu = min(r[1] for r in runs)
    rss = max(r[2] for r in runs)
    return wall, cpu, rss


def measure(program, folder, repeat, cpu):
    files = source_files(folder)
    lines = count_lines(files)
    vbp = os.path.join(folder, "Bench.vbp")
    runs = [timed_run([program, ALL_CHECKS, vbp], cpu, (0, 1))
            for _ in range(repeat)]
    floor = [timed_run(["iconv", "-f", "CP932", "-t", "UTF-16LE"] + files,
                       cpu, (0,)) for _ in range(repeat)]
    return {"files": len(files), "lines": lines, "run": best(runs),
            "floor": best(floor)}


def report(results):
    print("%-10s %6s %9s %8s %8s %11s %7s %9s %11s" %
          ("scenario", "files", "lines", "wall s", "cpu s", "lines/s",
           "peak MB", "iconv s", "iconv l/s"))
    for name, r in results.items():
        wall, cpu, rss = r["run"]
        fwall = r["floor"][0]
        print("%-10s %6d %9d %8.3f %8.3f %11.0f %7.1f %9.3f %11.0f" %
              (name, r["files"], r["lines"], wall, cpu, r["lines"] / wall,
               rss / 1024.0, fwall, r["lines"] / fwall))


def verdicts(results):
    checks = []

    def per_line(name):
        r = results[name]
        return r["run"][0] / r["lines"]

    if "base" in results:
        r = results["base"]
        rate = r["lines"] / r["run"][0]
        checks.append(("base: >= 1,000,000 lines", r["lines"] >= 1000000,
                       "%d lines" % r["lines"]))
        checks.append(("base: >= 1,000,000 lines/s", rate >= 1000000,
                       "%.0f lines/s" % rate))
        checks.append(("base: peak memory < 64 MB",
                       r["run"][2] < 64 * 1024,
                       "%.1f MB" % (r["run"][2] / 1024.0)))
    for big, small, limit in [("modvars10", "base", 1.3),
                              ("procs10", "procs", 1.3),
                              ("file200k", "file2k", 1.0)]:
        if big in results and small in results:
            ratio = per_line(big) / per_line(small)
            checks.append(("%s / %s per line <= %.1f" % (big, small, limit),
                           ratio <= limit, "%.3f" % ratio))
    print()
    for what, ok, figure in checks:
        print("%-40s %-6s %s" % (what, "ok" if ok else "MISSED", figure))
    return all(ok for _, ok, _ in checks)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--program")
    p.add_argument("--work",
                   default=os.path.join(tempfile.gettempdir(),
                                        "zenkaro-bench"))
    p.add_argument("--repeat", type=int, default=3)
    p.add_argument("--only", help="comma-separated scenario names")
    p.add_argument("--cpu", type=int,
                   default=min(os.sched_getaffinity(0)))
    args = p.parse_args()
    program = os.path.abspath(args.program) if args.program else build_program()
    wanted = set(args.only.split(",")) if args.only else None
    results = {}
    try:
        for name, gen_args in SCENARIOS:
            if wanted and name not in wanted:
                continue
            folder = generate(args.work, name, gen_args)
            results[name] = measure(program, folder, args.repeat, args.cpu)
    except (RuntimeError, subprocess.CalledProcessError) as e:
        print("bench: %s" % e, file=sys.stderr)
        return 2
    print("program: %s %s (one core: cpu %d, best of %d runs)" %
          (program, ALL_CHECKS, args.cpu, args.repeat))
    report(results)
    return 0 if verdicts(results) else 1


if __name__ == "__main__":
    sys.exit(main())
