#!/usr/bin/env python3
"""The benchmark of the Linux program: generates the benchmark projects
(gen_project.py), checks each with every check and the module-level
variable check on, one job pinned to one core, and prints for each the
lines per second, the program's own peak memory and the ratio of its time
to the decode floor: a plain CP932 decode of the same files (iconv -f CP932
-t UTF-16LE) on the same core, measured in the same run. When the program
takes --jobs N, it then runs the large projects at 1, 2, 4 and 8 jobs, each
pinned to as many cores (the least busy ones of this process's set, looked
at for half a second before each run, or the first N of --cpus), and prints
the speed-up. Then it tells whether the targets hold:

  base       >= 1,000,000 lines, >= 1,000,000 lines/s, peak memory < 64 MB
  modvars10  ten times the module-level variables, same lines: <= 1.3 x base
  procs10    ten times the private procedures in one file: <= 1.3 x procs
  controls10 ten times the controls per form (400 against 40): <= 1.3 x
             controls
  file200k   one 200,000-line file: per line no dearer than 2,000-line files
  heavy      a findings-heavy project of 2.6 million lines
  heavy and base, one job: at most 3 times the decode floor
  --jobs 8   >= 10,000,000 lines/s, peak memory < 64 MB

  bench.py [--program build/linux/zenkaro] [--work DIR] [--repeat 3]
           [--only NAME,...] [--cpu N] [--cpus LIST] [--quick] [--no-jobs]
  bench.py --callgrind [--only NAME,...]

--cpus LIST  the cores for the --jobs table, as taskset takes them
             ("2-9", "1,3,5-10"): N jobs run on the first N of them
--quick      smaller projects (a tenth or so), for a fast look; the size
             target is not checked
--callgrind  instead of timing, runs each chosen scenario (default: heavy)
             at its --quick size under valgrind --tool=callgrind, one job,
             and prints the instructions per line (total Ir / lines); the
             dumps go to a new folder under the system's temporary folder

Without --program it builds build/linux (Release) when the program is
missing. Generated projects are kept in --work (default: a folder under
the system's temporary folder) and reused while the generator and its
arguments stay the same. The program's peak memory is taken from
/usr/bin/time (Debian package "time"), which runs it as its own child:
the peak that wait4 gives for a child forked from this Python process
would include the Python process's own pages, copied at the fork.
Exit status 0 when every target holds, 1 when one is missed, 2 when a run
fails.
"""

import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
GENERATOR = os.path.join(HERE, "gen_project.py")
ALL_CHECKS = "/O1/P1/A1/U1/B1/M1/D1/F1/C1/I1/W1/E1/N1/G1/S0/H0/L0/~INI/~SILENT"
TIME = "/usr/bin/time"
JOB_COUNTS = [1, 2, 4, 8]
JOB_SCENARIOS = ["heavy", "base"]   # the speed-up table is made for these

# name, generator arguments, generator arguments with --quick
SCENARIOS = [
    ("base", ["--lines", "1000000"], ["--lines", "100000"]),
    ("heavy", ["--lines", "2600000", "--findings", "heavy"],
     ["--lines", "260000", "--findings", "heavy"]),
    ("modvars10", ["--lines", "1000000", "--modvar-factor", "10"],
     ["--lines", "100000", "--modvar-factor", "10"]),
    ("procs", ["--lines", "100000", "--only-modules", "--private-procs",
               "500", "--private-file-lines", "100000"],
     ["--lines", "20000", "--only-modules", "--private-procs",
      "100", "--private-file-lines", "20000"]),
    ("procs10", ["--lines", "100000", "--only-modules", "--private-procs",
                 "5000", "--private-file-lines", "100000"],
     ["--lines", "20000", "--only-modules", "--private-procs",
      "1000", "--private-file-lines", "20000"]),
    ("controls", ["--lines", "200000", "--form-controls", "40"],
     ["--lines", "40000", "--form-controls", "40"]),
    ("controls10", ["--lines", "200000", "--form-controls", "400"],
     ["--lines", "40000", "--form-controls", "400"]),
    ("file2k", ["--lines", "200000", "--only-modules", "--file-lines",
                "2000"],
     ["--lines", "40000", "--only-modules", "--file-lines", "2000"]),
    ("file200k", ["--lines", "200000", "--only-modules", "--file-lines",
                  "200000"],
     ["--lines", "40000", "--only-modules", "--file-lines", "40000"]),
]


class RunFailed(Exception):
    pass


def build_program():
    build = os.path.join(ROOT, "build", "linux")
    program = os.path.join(build, "zenkaro")
    if not os.access(program, os.X_OK):
        subprocess.check_call(["cmake", "-S", ROOT, "-B", build,
                               "-DCMAKE_BUILD_TYPE=Release"],
                              stdout=subprocess.DEVNULL)
        subprocess.check_call(["cmake", "--build", build, "-j",
                               str(min(8, os.cpu_count() or 1)), "--target",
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
        shutil.rmtree(folder)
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


def parse_cpu_list(text):
    """The cores of a list as taskset takes it ("0-3,8"), in its order."""
    chosen = []
    for part in text.split(","):
        part = part.strip()
        if not part:
            continue
        m = re.match(r"^(\d+)(?:-(\d+))?$", part)
        if not m:
            raise argparse.ArgumentTypeError("bad core list %r" % text)
        low = int(m.group(1))
        high = int(m.group(2)) if m.group(2) is not None else low
        for c in range(low, high + 1):
            if c not in chosen:
                chosen.append(c)
    if not chosen:
        raise argparse.ArgumentTypeError("empty core list %r" % text)
    return chosen


def busy_times():
    """Per core: (busy, total) clock ticks so far, from /proc/stat; {} where
    there is none."""
    times = {}
    try:
        with open("/proc/stat") as f:
            for line in f:
                m = re.match(r"^cpu(\d+)\s+(.*)$", line)
                if not m:
                    continue
                ticks = [int(v) for v in m.group(2).split()]
                idle = ticks[3] + (ticks[4] if len(ticks) > 4 else 0)
                times[int(m.group(1))] = (sum(ticks) - idle, sum(ticks))
    except OSError:
        pass
    return times


def least_busy_cores(count, seconds=0.5):
    """The `count` cores of this process's set that were least busy over
    the next `seconds` (other programs share the machine): a run pinned to
    cores that others keep busy measures their load, not the program. In
    core order when there is no /proc/stat."""
    allowed = sorted(os.sched_getaffinity(0))
    if count > len(allowed):
        raise RunFailed("%d cores asked for, %d allowed" %
                        (count, len(allowed)))
    before = busy_times()
    time.sleep(seconds)
    after = busy_times()

    def load(c):
        if c not in before or c not in after:
            return 0.0
        busy = after[c][0] - before[c][0]
        total = after[c][1] - before[c][1]
        return busy / float(total) if total > 0 else 0.0

    return set(sorted(allowed, key=lambda c: (load(c), c))[:count])


def job_cores(count, cpu_list):
    """The cores for a run at `count` jobs: the first `count` of --cpus, or
    the least busy ones."""
    if cpu_list:
        outside = set(cpu_list) - os.sched_getaffinity(0)
        if outside:
            raise RunFailed("--cpus names cores this process may not use: %s"
                            % cpu_text(outside))
        if count > len(cpu_list):
            raise RunFailed("%d cores asked for, --cpus gives %d" %
                            (count, len(cpu_list)))
        return set(cpu_list[:count])
    return least_busy_cores(count)


def cpu_text(cpus):
    """A set of cores as a short list ("1-4,9")."""
    parts = []
    for c in sorted(cpus):
        if parts and parts[-1][1] == c - 1:
            parts[-1][1] = c
        else:
            parts.append([c, c])
    return ",".join(str(a) if a == b else "%d-%d" % (a, b) for a, b in parts)


def timed_run(argv, cpus, ok_status, keep_output=True):
    """Wall seconds, the peak resident KB of argv[0] and its standard
    output (when keep_output), of one run pinned to the cores `cpus`.

    The program runs as the child of /usr/bin/time, which reports the
    program's own peak (%M): a child forked from this Python process starts
    with the Python process's pages, and wait4 would report those."""
    with tempfile.NamedTemporaryFile("r", prefix="zenkaro-bench-time-") as t:
        start = time.perf_counter()
        child = subprocess.Popen(
            [TIME, "-f", "%M", "-o", t.name] + argv,
            stdout=subprocess.PIPE if keep_output else subprocess.DEVNULL,
            stderr=subprocess.PIPE,
            preexec_fn=lambda: os.sched_setaffinity(0, cpus))
        out, err = child.communicate()
        wall = time.perf_counter() - start
        status = child.returncode
        report = t.read().strip().splitlines()
    if status not in ok_status:
        sys.stderr.write(err.decode("utf-8", "replace"))
        raise RunFailed("%s ended with status %d" % (argv[0], status))
    peak = int(report[-1]) if report and report[-1].isdigit() else 0
    return wall, peak, out


def cpu_seconds_of(fn):
    """Runs fn() and returns (its result, the CPU seconds of the children
    it reaped: /usr/bin/time with the program it waited for)."""
    before = os.times()
    result = fn()
    after = os.times()
    return result, ((after.children_user - before.children_user) +
                    (after.children_system - before.children_system))


def best(runs):
    """The fastest of several runs (wall, cpu, peak), with the highest
    peak memory."""
    return (min(r[0] for r in runs), min(r[1] for r in runs),
            max(r[2] for r in runs))


def program_argv(program, vbp, jobs, accepts_jobs):
    argv = [program]
    if accepts_jobs:
        argv += ["--jobs", str(jobs)]
    return argv + [ALL_CHECKS, vbp]


def run_program(program, vbp, jobs, accepts_jobs, cpus, repeat):
    runs = []
    out = b""
    for _ in range(repeat):
        (wall, peak, out), cpu = cpu_seconds_of(lambda: timed_run(
            program_argv(program, vbp, jobs, accepts_jobs), cpus, (0, 1)))
        runs.append((wall, cpu, peak))
    return best(runs), out


def result_figures(out, source_bytes):
    """Findings and result-file size of a run, from the result file that
    the program names on its standard output."""
    paths = [p for p in out.decode("utf-8", "replace").splitlines() if p]
    if not paths or not os.path.exists(paths[0]):
        return 0, 0.0
    data = open(paths[0], "rb").read()
    if paths[0].upper().endswith(".CSV"):
        findings = data.count(b"\n")
    else:
        # every finding starts at the line's first column; the first line
        # is the title
        findings = sum(1 for line in data.split(b"\r\n")[1:]
                       if line and not line.startswith(b" "))
    return findings, len(data) / float(source_bytes or 1)


def decode_floor(files, cpu, repeat):
    runs = []
    for _ in range(repeat):
        (wall, peak, _), cpu_s = cpu_seconds_of(lambda: timed_run(
            ["iconv", "-f", "CP932", "-t", "UTF-16LE"] + files, {cpu}, (0,),
            keep_output=False))
        runs.append((wall, cpu_s, peak))
    return best(runs)


def measure(program, folder, repeat, cpu, accepts_jobs):
    files = source_files(folder)
    lines = count_lines(files)
    vbp = os.path.join(folder, "Bench.vbp")
    run, out = run_program(program, vbp, 1, accepts_jobs, {cpu}, repeat)
    floor = decode_floor(files, cpu, repeat)
    findings, result_size = result_figures(
        out, sum(os.path.getsize(f) for f in files))
    return {"files": len(files), "lines": lines, "run": run, "floor": floor,
            "findings": findings, "result_size": result_size, "vbp": vbp}


def accepts_jobs_option(program, work):
    """(True, "") when the program takes --jobs N: a small project checked
    with --jobs 2 ends normally and writes the same result file as without;
    otherwise (False, why)."""
    folder = generate(work, "jobs-probe", ["--lines", "3000"])
    vbp = os.path.join(folder, "Bench.vbp")
    result = os.path.join(folder, "Bench.ERR")

    def run(extra):
        if os.path.exists(result):
            os.remove(result)
        status = subprocess.call([program] + extra + [ALL_CHECKS, vbp],
                                 stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        data = open(result, "rb").read() if os.path.exists(result) else None
        return status, data

    plain = run([])
    jobs = run(["--jobs", "2"])
    if jobs[0] not in (0, 1) or jobs[1] is None:
        return False, "the program does not take --jobs N"
    if jobs != plain:
        return False, ("with --jobs 2 the program wrote another result file "
                       "than without (%s)" % folder)
    return True, ""


def measure_jobs(program, result, repeat, cpu_list):
    """Wall seconds, CPU seconds, peak KB and the cores used at each job
    count, pinned to as many cores. The cores are chosen again before each
    run (which cores others keep busy changes as they go)."""
    table = {}
    for n in JOB_COUNTS:
        runs = []
        used = set()
        for _ in range(repeat):
            cpus = job_cores(n, cpu_list)
            used |= cpus
            (run, _) = run_program(program, result["vbp"], n, True, cpus, 1)
            runs.append(run)
        table[n] = best(runs) + (used,)
    return table


def report(results):
    print("%-10s %5s %8s %6s %5s %7s %7s %10s %7s %7s %6s" %
          ("scenario", "files", "lines", "find/l", "res/s", "wall s",
           "cpu s", "lines/s", "peak MB", "iconv s", "xfloor"))
    for name, r in results.items():
        wall, cpu, rss = r["run"]
        fwall = r["floor"][0]
        print("%-10s %5d %8d %6.3f %5.2f %7.3f %7.3f %10.0f %7.1f %7.3f %6.2f"
              % (name, r["files"], r["lines"], r["findings"] / r["lines"],
                 r["result_size"], wall, cpu, r["lines"] / wall,
                 rss / 1024.0, fwall, wall / fwall))
    print("(find/l: findings per line; res/s: result file size / source "
          "size; peak: the program's own peak resident memory; xfloor: "
          "time / decode floor on the same core)")


def report_jobs(name, lines, table):
    print()
    print("%s: --jobs N pinned to N cores" % name)
    print("%5s %8s %8s %12s %8s %7s  %s" % ("jobs", "wall s", "cpu s",
                                            "lines/s", "speed-up", "peak MB",
                                            "cores"))
    one = table[1][0]
    for n, (wall, cpu, peak, used) in sorted(table.items()):
        print("%5d %8.3f %8.3f %12.0f %8.2f %7.1f  %s" %
              (n, wall, cpu, lines / wall, one / wall, peak / 1024.0,
               cpu_text(used)))
    print("(best wall and best CPU time (user+sys) of the runs; cores: "
          "those the runs were pinned to)")


def verdicts(results, jobs, quick):
    checks = []

    def per_line(name):
        r = results[name]
        return r["run"][0] / r["lines"]

    if "base" in results:
        r = results["base"]
        rate = r["lines"] / r["run"][0]
        if not quick:
            checks.append(("base: >= 1,000,000 lines",
                           r["lines"] >= 1000000, "%d lines" % r["lines"]))
        checks.append(("base: >= 1,000,000 lines/s", rate >= 1000000,
                       "%.0f lines/s" % rate))
        checks.append(("base: peak memory < 64 MB",
                       r["run"][2] < 64 * 1024,
                       "%.1f MB" % (r["run"][2] / 1024.0)))
    for name in ("heavy", "base"):
        if name in results:
            r = results[name]
            ratio = r["run"][0] / r["floor"][0]
            checks.append(("%s: one job <= 3 x decode floor" % name,
                           ratio <= 3.0, "%.2f x" % ratio))
    for big, small, limit in [("modvars10", "base", 1.3),
                              ("procs10", "procs", 1.3),
                              ("controls10", "controls", 1.3),
                              ("file200k", "file2k", 1.0)]:
        if big in results and small in results:
            ratio = per_line(big) / per_line(small)
            checks.append(("%s / %s per line <= %.1f" % (big, small, limit),
                           ratio <= limit, "%.3f" % ratio))
    for name, table in jobs.items():
        if 8 in table:
            rate = results[name]["lines"] / table[8][0]
            checks.append(("%s: --jobs 8 >= 10,000,000 lines/s" % name,
                           rate >= 10000000, "%.0f lines/s" % rate))
            checks.append(("%s: --jobs 8 peak memory < 64 MB" % name,
                           table[8][2] < 64 * 1024,
                           "%.1f MB" % (table[8][2] / 1024.0)))
    print()
    for what, ok, figure in checks:
        print("%-42s %-6s %s" % (what, "ok" if ok else "MISSED", figure))
    return all(ok for _, ok, _ in checks)


def callgrind(program, folder, accepts_jobs, out_dir, name):
    """Total instructions (Ir) of one run under callgrind and the dump."""
    files = source_files(folder)
    lines = count_lines(files)
    dump = os.path.join(out_dir, "callgrind.out.%s" % name)
    argv = (["valgrind", "--tool=callgrind", "--callgrind-out-file=" + dump] +
            program_argv(program, os.path.join(folder, "Bench.vbp"), 1,
                         accepts_jobs))
    child = subprocess.run(argv, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE)
    if child.returncode not in (0, 1):
        sys.stderr.write(child.stderr.decode("utf-8", "replace"))
        raise RunFailed("valgrind ended with status %d" % child.returncode)
    total = None
    with open(dump) as f:
        for line in f:
            m = re.match(r"(?:summary|totals):\s*(\d+)", line)
            if m:
                total = int(m.group(1))
    if total is None:
        raise RunFailed("no instruction total in %s" % dump)
    return lines, total, dump


def main_callgrind(args, program, accepts_jobs):
    if shutil.which("valgrind") is None:
        print("bench: valgrind is missing (Debian package \"valgrind\")",
              file=sys.stderr)
        return 2
    wanted = args.only.split(",") if args.only else ["heavy"]
    out_dir = tempfile.mkdtemp(prefix="zenkaro-callgrind-")
    print("program: %s %s%s under callgrind (--quick sizes); dumps in %s" %
          (program, "--jobs 1 " if accepts_jobs else "", ALL_CHECKS, out_dir))
    print("%-10s %8s %15s %9s" % ("scenario", "lines", "Ir", "Ir/line"))
    for name, _, quick_args in SCENARIOS:
        if name not in wanted:
            continue
        folder = generate(args.work, name + "-quick", quick_args)
        lines, total, _ = callgrind(program, folder, accepts_jobs, out_dir,
                                    name)
        print("%-10s %8d %15d %9.0f" % (name, lines, total, total /
                                         float(lines)))
    return 0


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--program")
    p.add_argument("--work",
                   default=os.path.join(tempfile.gettempdir(),
                                        "zenkaro-bench"))
    p.add_argument("--repeat", type=int, default=3)
    p.add_argument("--only", help="comma-separated scenario names")
    p.add_argument("--cpu", type=int,
                   help="the core for the one-job runs and the decode "
                   "floor; default: the least busy one at the start")
    p.add_argument("--cpus", type=parse_cpu_list,
                   help="cores for the --jobs table (as taskset takes "
                   "them); default: the least busy ones before each run")
    p.add_argument("--quick", action="store_true",
                   help="smaller projects for a fast look")
    p.add_argument("--no-jobs", action="store_true",
                   help="leave out the speed-up table")
    p.add_argument("--callgrind", action="store_true",
                   help="count instructions per line under callgrind")
    args = p.parse_args()
    if not os.access(TIME, os.X_OK):
        print("bench: %s is missing (Debian package \"time\")" % TIME,
              file=sys.stderr)
        return 2
    program = os.path.abspath(args.program) if args.program else build_program()
    try:
        if args.cpu is None:
            args.cpu = min(least_busy_cores(1))
        accepts_jobs, why_not = accepts_jobs_option(program, args.work)
        if args.callgrind:
            return main_callgrind(args, program, accepts_jobs)
        wanted = set(args.only.split(",")) if args.only else None
        results = {}
        for name, gen_args, quick_args in SCENARIOS:
            if wanted and name not in wanted:
                continue
            folder = generate(args.work,
                              name + ("-quick" if args.quick else ""),
                              quick_args if args.quick else gen_args)
            results[name] = measure(program, folder, args.repeat, args.cpu,
                                    accepts_jobs)
        jobs = {}
        if accepts_jobs and not args.no_jobs:
            for name in JOB_SCENARIOS:
                if name in results:
                    jobs[name] = measure_jobs(program, results[name],
                                              args.repeat, args.cpus)
    except (RunFailed, subprocess.CalledProcessError, OSError) as e:
        print("bench: %s" % e, file=sys.stderr)
        return 2
    print("program: %s %s%s (one job on cpu %d, best of %d runs%s)" %
          (program, "--jobs 1 " if accepts_jobs else "", ALL_CHECKS,
           args.cpu, args.repeat, ", --quick sizes" if args.quick else ""))
    report(results)
    if not accepts_jobs:
        print()
        print("speed-up table left out: %s" % why_not)
    for name, table in jobs.items():
        report_jobs(name, results[name]["lines"], table)
    return 0 if verdicts(results, jobs, args.quick) else 1


if __name__ == "__main__":
    sys.exit(main())
