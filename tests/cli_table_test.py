#!/usr/bin/env python3
"""The Linux program's command line, case by case: argument list -> exit
status, stderr, stdout, and the files the run created or changed.

Usage: cli_table_test.py ZENKARO_BINARY SOURCE_DIR

Every case runs in a fresh folder holding a copy of the sample (ex/), a few
small projects (st/) and a copy of the program with its own settings file
beside it (bin/zenkaro, bin/ZENKARO.INI) -- never the build folder's. The
settings file must stay byte for byte the same unless a case says
otherwise. Stderr is compared in full where a case gives the text.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ZENKARO = os.path.realpath(sys.argv[1])
SOURCE = os.path.realpath(sys.argv[2])
DIST_INI = os.path.join(SOURCE, "dist", "ZENKARO.INI")
ALL = "/O1/P1/A1/U1/B1/M1/D1/F1/C1/I1/W1/E1/N1/G1"

HINT = "Try 'zenkaro --help'.\n"
ALLOWED = ("allowed are /O /P /A /U /B /M /D /F /C /I /W /E /N /G /S /H /L "
           "followed by 0, 1 or 2, /K0, /K1 FOLDER, /!, /~CSV, /~PLUS, "
           "/~SILENT and /~INI.\n")


def crlf(*lines):
    return ("\r\n".join(lines) + "\r\n").encode("cp932")


def setup(work, settings="beside"):
    # Result files a run of scripts/run-example.sh left in examples/ stay out.
    shutil.copytree(os.path.join(SOURCE, "examples"), os.path.join(work, "ex"),
                    ignore=shutil.ignore_patterns("*.ERR", "*.CSV", "*.err",
                                                  "*.csv"))
    st = os.path.join(work, "st")
    os.makedirs(st)
    with open(os.path.join(st, "Clean.vbp"), "wb") as f:
        f.write(crlf("Type=Exe", "Module=M; M.bas"))
    with open(os.path.join(st, "M.bas"), "wb") as f:
        f.write(crlf('Attribute VB_Name = "M"', "Option Explicit"))
    with open(os.path.join(st, "Missing.vbp"), "wb") as f:
        f.write(crlf("Type=Exe", "Module=M; M.bas", "Module=N; Missing.bas"))
    with open(os.path.join(st, "notes.txt"), "wb") as f:
        f.write(b"not a project\n")
    os.makedirs(os.path.join(work, "log"))
    os.makedirs(os.path.join(work, "empty"))
    # The program: beside its settings file, installed (bin/ + share/), or
    # with no settings file anywhere.
    if settings == "installed":
        bindir = os.path.join(work, "inst", "bin")
        os.makedirs(bindir)
        share = os.path.join(work, "inst", "share", "zenkaro")
        os.makedirs(share)
        shutil.copy(DIST_INI, share)
    else:
        bindir = os.path.join(work, "bin")
        os.makedirs(bindir)
        if settings == "beside":
            shutil.copy(DIST_INI, bindir)
    shutil.copy(ZENKARO, bindir)
    shutil.copy(DIST_INI, os.path.join(work, "own.ini"))
    return os.path.join(bindir, "zenkaro")


def snapshot(work):
    files = {}
    for folder, _, names in os.walk(work):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, work)] = f.read()
    return files


# Each case: name, arguments ("{w}" is the work folder), expected status,
# then optional keys:
#   stderr   the whole stderr text, or a compiled regex it must match
#   stdout   a regex stdout must match ("" = must be empty)
#   created  files the run must create (all others must not appear)
#   changed  files the run must change (all others must stay the same)
#   settings "beside" (default), "installed" or "none"
#   env      extra environment variables
CASES = [
    # Usage errors: nothing is written.
    dict(name="unknown long option", args=["--bogus"], status=2,
         stderr="zenkaro: unknown option '--bogus'\n" + HINT),
    dict(name="unknown long option with a value", args=["--bogus=1", "ex"],
         status=2, stderr="zenkaro: unknown option '--bogus'\n" + HINT),
    dict(name="unknown short option", args=["-O0", "ex/Sample/Sample.vbp"],
         status=2, stderr="zenkaro: unknown option '-O0'\n" + HINT),
    dict(name="invalid switch letter", args=["/Z1", "ex/Sample/Sample.vbp"],
         status=2,
         stderr="zenkaro: invalid option word '/Z1'\n" + ALLOWED + HINT),
    dict(name="invalid switch value", args=["/O5", "ex/Sample/Sample.vbp"],
         status=2,
         stderr="zenkaro: invalid option word '/O5'\n" + ALLOWED + HINT),
    dict(name="tilde word in the wrong case", args=["~csv", "ex"], status=2,
         stderr="zenkaro: invalid option word '~csv'\n" + ALLOWED + HINT),
    dict(name="fixed log without its folder",
         args=["/K1", "ex/Sample/Sample.vbp"], status=2,
         stderr="zenkaro: '/K1' needs the fixed log's folder (an existing "
                "folder) after it.\n" + HINT),
    dict(name="project that does not exist", args=["App.vbp"], status=2,
         stderr="zenkaro: App.vbp: project file not found\n"),
    dict(name="project that does not exist among others",
         args=["ex/Sample/Sample.vbp", "st/Absent.vbp"], status=2,
         stderr="zenkaro: st/Absent.vbp: project file not found\n"),
    dict(name="file that is no project", args=["st/notes.txt"], status=2,
         stderr="zenkaro: st/notes.txt: not a project file (.vbp) or group "
                "file (.vbg)\n"),
    dict(name="folder without projects", args=["empty"], status=2,
         stderr="zenkaro: empty: no project file (.vbp) in the folder\n"),
    dict(name="no project", args=["/O1"], status=2,
         stderr="zenkaro: no project given\n" + HINT),
    dict(name="no arguments", args=[], status=2,
         stderr="zenkaro: no project given\n" + HINT),
    dict(name="bad --jobs", args=["--jobs=0", "ex"], status=2,
         stderr="zenkaro: invalid value '0' for --jobs (a whole number from "
                "1)\n" + HINT),
    dict(name="--jobs without a value", args=["ex", "--jobs"], status=2,
         stderr="zenkaro: option '--jobs' needs a value\n" + HINT),
    dict(name="code page that sources are not written in",
         args=["--codepage=65001", "ex"], status=2,
         stderr="zenkaro: invalid value '65001' for --codepage (932, 874, "
                "936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1256 or "
                "1257)\n" + HINT),
    dict(name="code page given as a name", args=["--codepage", "cp1252",
                                                 "ex"], status=2,
         stderr="zenkaro: invalid value 'cp1252' for --codepage (932, 874, "
                "936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1256 or "
                "1257)\n" + HINT),
    dict(name="--codepage without a value", args=["ex", "--codepage"],
         status=2, stderr="zenkaro: option '--codepage' needs a value\n" +
         HINT),
    dict(name="language that is not ja or en", args=["--lang=fr", "ex"],
         status=2,
         stderr="zenkaro: invalid value 'fr' for --lang (ja or en)\n" + HINT),
    dict(name="--lang without a value", args=["ex", "--lang"], status=2,
         stderr="zenkaro: option '--lang' needs a value\n" + HINT),
    dict(name="bad --format", args=["--format=xml", "ex"], status=2,
         stderr="zenkaro: invalid value 'xml' for --format (gnu, github or "
                "sarif)\n" + HINT),
    dict(name="format with the function list",
         args=["--format=gnu", "/L1", "ex/Sample/Sample.vbp"], status=2,
         stderr="zenkaro: --format and --output do not apply to the function "
                "list (/L1)\n" + HINT),
    dict(name="baseline with the function list",
         args=["--baseline=b.json", "/L1", "ex/Sample/Sample.vbp"], status=2,
         stderr="zenkaro: a baseline does not apply to the function list "
                "(/L1)\n" + HINT),
    dict(name="two baseline options",
         args=["--baseline", "b.json", "--update-baseline=b.json", "ex"],
         status=2,
         stderr="zenkaro: --baseline, --write-baseline and --update-baseline "
                "exclude one another\n" + HINT),
    dict(name="--write-baseline without a value",
         args=["ex", "--write-baseline"], status=2,
         stderr="zenkaro: option '--write-baseline' needs a value\n" + HINT),
    dict(name="baseline that does not exist: no run",
         args=["--baseline=none.json", "st/Clean.vbp"], status=2,
         stderr="zenkaro: none.json: cannot read the baseline: No such file "
                "or directory\n"),
    dict(name="baseline written, exit 0",
         args=["--write-baseline=b.json", "st/Clean.vbp"], status=0,
         stderr="zenkaro: b.json: baseline written (findings: 0, entries: "
                "0)\n",
         created=["st/Clean.ERR", "b.json"]),
    dict(name="--config that does not exist",
         args=["--config", "nothing.ini", "ex/Sample/Sample.vbp"], status=2,
         stderr="zenkaro: nothing.ini: settings file not found\n"),
    dict(name="Japanese locale", args=["App.vbp"], status=2,
         env={"LANG": "ja_JP.UTF-8", "LC_ALL": ""},
         stderr="zenkaro: App.vbp: プロジェクトファイルが見つかりません\n"),
    dict(name="LC_ALL wins over LANG", args=["--bogus"], status=2,
         env={"LANG": "ja_JP.UTF-8", "LC_ALL": "C"},
         stderr="zenkaro: unknown option '--bogus'\n" + HINT),

    # Help and version: stdout only.
    dict(name="help", args=["--help"], status=0,
         stdout=r"(?s)Usage: zenkaro.*Exit status:.*130", stderr=""),
    dict(name="short help", args=["-h"], status=0, stdout=r"^Usage: ",
         stderr=""),
    dict(name="version", args=["--version"], status=0,
         stdout=r"^zenkaro \d+\.\d+\n$", stderr=""),

    # Runs and their exit status.
    dict(name="clean project", args=["st/Clean.vbp"], status=0,
         stdout=r"^{w}/st/Clean\.ERR\n$", stderr="",
         created=["st/Clean.ERR"]),
    dict(name="findings", args=[ALL, "ex/Sample/Sample.vbp"], status=1,
         stdout=r"^{w}/ex/Sample/Sample\.ERR\n$", stderr="",
         created=["ex/Sample/Sample.ERR"]),
    dict(name="member that cannot be opened", args=["st/Missing.vbp"],
         status=2,
         stderr="zenkaro: Cannot open a source file. File name = Missing.bas\n",
         created=["st/Missing.ERR"]),
    dict(name="member message in Japanese", args=["st/Missing.vbp"],
         status=2, env={"LC_ALL": "ja_JP.UTF-8"},
         stderr="zenkaro: ｿｰｽﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ. ﾌｧｲﾙ名 = Missing.bas\n",
         created=["st/Missing.ERR"]),
    dict(name="--lang=en: English result file and messages, whatever the "
         "locale", args=["--lang=en", "st/Missing.vbp"], status=2,
         env={"LC_ALL": "ja_JP.UTF-8"},
         stderr="zenkaro: Cannot open a source file. File name = Missing.bas\n",
         created=["st/Missing.ERR"]),
    dict(name="--lang=ja: Japanese messages under an English locale",
         args=["--lang", "ja", "st/Missing.vbp"], status=2,
         stderr="zenkaro: ｿｰｽﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ. ﾌｧｲﾙ名 = Missing.bas\n",
         created=["st/Missing.ERR"]),
    dict(name="--lang=en: English labels in the result file",
         args=["--lang=en", ALL, "ex/Sample/Sample.vbp"], status=1,
         created=["ex/Sample/Sample.ERR"],
         err_has="UnusedEvent :Procedure txtKana_Change may be an unused "
                 "event procedure.\r\n"),
    dict(name="--lang=en: the gnu format's texts are English too",
         args=["--lang=en", "--format=gnu", ALL, "ex/Sample/Sample.vbp"],
         status=1, created=["ex/Sample/Sample.ERR"],
         stdout=r"frmMain\.frm:\d+: warning: UnusedEvent: Procedure "
                r"txtKana_Change may be an unused event procedure\. \[N\]"),
    dict(name="default language: Japanese labels in the gnu format",
         args=["--format=gnu", ALL, "ex/Sample/Sample.vbp"], status=1,
         created=["ex/Sample/Sample.ERR"],
         stdout=r"frmMain\.frm:\d+: warning: 未使用ｲﾍﾞﾝﾄ: 関数 txtKana_Change"),
    dict(name="a group", args=[ALL, "ex/SampleGroup.vbg"], status=1,
         stdout=r"^{w}/ex/Sample/Sample\.ERR\n{w}/ex/Tools/Tools\.ERR\n$",
         created=["ex/Sample/Sample.ERR", "ex/Tools/Tools.ERR"]),
    dict(name="a folder: every .vbp below it in path order", args=[ALL, "ex"],
         status=1,
         stdout=r"^{w}/ex/Sample/Sample\.ERR\n{w}/ex/Tools/Tools\.ERR\n$",
         created=["ex/Sample/Sample.ERR", "ex/Tools/Tools.ERR"]),
    dict(name="several projects", args=[ALL, "st/Clean.vbp",
                                        "ex/Tools/Tools.vbp"],
         status=1, stdout=r"^{w}/st/Clean\.ERR\n{w}/ex/Tools/Tools\.ERR\n$",
         created=["st/Clean.ERR", "ex/Tools/Tools.ERR"]),
    dict(name="several projects into one fixed log",
         args=[ALL + "/K1", "log", "st/Clean.vbp", "ex/Tools/Tools.vbp"],
         status=1, stdout=r"^{w}/log/ZENKARO\.ERR\n$",
         created=["log/ZENKARO.ERR"], fixed_log_projects=2),
    dict(name="quiet", args=["--quiet", ALL, "ex/Sample/Sample.vbp"],
         status=1, stdout="", stderr="", created=["ex/Sample/Sample.ERR"]),
    dict(name="gnu on stdout instead of the file names",
         args=["--format=gnu", ALL, "ex/Sample/Sample.vbp"], status=1,
         stdout=r"^(ex/Sample/\w+\.\w+(:\d+)?: warning: .* \[[A-Z]\]\n)+$",
         stderr="", created=["ex/Sample/Sample.ERR"]),
    dict(name="github workflow commands",
         args=["--format", "github", ALL, "ex/Sample/Sample.vbp"], status=1,
         stdout=r"^(::warning file=ex/Sample/\w+\.\w+(,line=\d+)?,title=[^:]*"
                r"::.*\n)+$",
         created=["ex/Sample/Sample.ERR"]),
    dict(name="sarif into a file, the names on stdout",
         args=["--format=sarif", "--output=out.sarif", ALL,
               "ex/Sample/Sample.vbp"], status=1,
         stdout=r"^{w}/ex/Sample/Sample\.ERR\n$",
         created=["ex/Sample/Sample.ERR", "out.sarif"]),
    dict(name="--output alone writes gnu",
         args=["-o", "out.txt", ALL, "st/Missing.vbp"], status=2,
         created=["st/Missing.ERR", "out.txt"],
         output=("out.txt", r"^st/Missing\.bas: error: cannot open the "
                            r"source file \[107\]\n$")),
    dict(name="result file that cannot be written (105): not named",
         prepare_dirs=["st/Clean.ERR"], args=["st/Clean.vbp"], status=2,
         stdout="",
         stderr="zenkaro: Cannot open the result file (it cannot be created "
                "in the project folder).\n"),
    dict(name="--output that cannot be written: no run",
         args=["--format=sarif", "--output=nodir/x.sarif", ALL,
               "ex/Sample/Sample.vbp"], status=2, stdout="",
         stderr="zenkaro: nodir/x.sarif: cannot be written\n"),
    dict(name="jobs accepted", args=["-j", "3", "st/Clean.vbp"], status=0,
         created=["st/Clean.ERR"]),
    dict(name="code page accepted", args=["--codepage", "1252",
                                          "st/Clean.vbp"], status=0,
         created=["st/Clean.ERR"]),
    dict(name="options after --", args=["--", "st/Clean.vbp"], status=0,
         created=["st/Clean.ERR"]),

    # Settings: read from where they are, written only when asked.
    dict(name="switches apply to the run only (settings unchanged)",
         args=["/K1", "log", "/L1", "/O0", "ex/Sample/Sample.vbp"], status=1,
         created=["log/ZENKARO.CSV"]),
    dict(name="~INI is accepted and changes nothing",
         args=["/~INI", "st/Clean.vbp"], status=0, created=["st/Clean.ERR"]),
    dict(name="--save-settings writes the settings file",
         args=["--save-settings", "st/Clean.vbp"], status=0,
         created=["st/Clean.ERR"], changed=["bin/ZENKARO.INI"],
         settings_has="Recent1={W}\\st\\Clean.vbp"),
    dict(name="--save-settings with ~INI saves nothing",
         args=["--save-settings", "/~INI", "st/Clean.vbp"], status=0,
         created=["st/Clean.ERR"]),
    dict(name="--config reads another file and leaves it",
         args=["--config=own.ini", ALL, "ex/Sample/Sample.vbp"], status=1,
         created=["ex/Sample/Sample.ERR"], err_has="DoEvents"),
    dict(name="--config with --save-settings writes that file",
         args=["--config", "own.ini", "--save-settings", "st/Clean.vbp"],
         status=0, created=["st/Clean.ERR"], changed=["own.ini"]),
    dict(name="installed default settings", settings="installed",
         args=[ALL, "ex/Sample/Sample.vbp"], status=1,
         created=["ex/Sample/Sample.ERR"], err_has="DoEvents"),
    dict(name="no settings file: design values, empty tables",
         settings="none", args=["/W1", "ex/Sample/Sample.vbp"], status=1,
         created=["ex/Sample/Sample.ERR"],
         err_has="ZENKARO.INIﾌｧｲﾙがない.または[USERWORD]"),
    dict(name="no settings file: nothing to save",
         settings="none", args=["--save-settings", "st/Clean.vbp"], status=0,
         created=["st/Clean.ERR"],
         stderr="zenkaro: ZENKARO.INI: the settings file could not be "
                "saved\n"),
]


def run_case(case):
    work = tempfile.mkdtemp(prefix="zk-cli-")
    try:
        program = setup(work, case.get("settings", "beside"))
        for d in case.get("prepare_dirs", []):
            os.makedirs(os.path.join(work, d))
        before = snapshot(work)
        env = dict(os.environ)
        env.pop("LANGUAGE", None)
        env.update({"LC_ALL": "C", "LANG": "C", "LC_MESSAGES": ""})
        env.update(case.get("env", {}))
        args = [a.replace("{w}", work) for a in case["args"]]
        r = subprocess.run([program] + args, cwd=work, env=env,
                           capture_output=True)
        after = snapshot(work)
        return check(case, work, r, before, after)
    finally:
        shutil.rmtree(work)


def check(case, work, r, before, after):
    faults = []
    stdout = r.stdout.decode("utf-8", "replace")
    stderr = r.stderr.decode("utf-8", "replace")
    if r.returncode != case["status"]:
        faults.append(f"exit status {r.returncode}, expected {case['status']}")
    if "stderr" in case and stderr != case["stderr"]:
        faults.append(f"stderr {stderr!r}, expected {case['stderr']!r}")
    if "stdout" in case:
        want = case["stdout"].replace("{w}", re.escape(work))
        if (want == "" and stdout != "") or (want and not re.search(want,
                                                                    stdout)):
            faults.append(f"stdout {stdout[:300]!r} does not match {want!r}")
    created = sorted(set(after) - set(before))
    if created != sorted(case.get("created", [])):
        faults.append(f"created {created}, expected "
                      f"{sorted(case.get('created', []))}")
    changed = sorted(k for k in before if k in after and before[k] != after[k])
    if changed != sorted(case.get("changed", [])):
        faults.append(f"changed {changed}, expected "
                      f"{sorted(case.get('changed', []))}")
    removed = sorted(set(before) - set(after))
    if removed:
        faults.append(f"removed {removed}")
    if "settings_has" in case:
        ini = after.get("bin/ZENKARO.INI", b"").decode("cp932")
        want = case["settings_has"].replace("{W}", work.replace("/", "\\"))
        if want not in ini:
            faults.append(f"settings file lacks {want!r}")
    if "err_has" in case:
        result = [v for k, v in after.items() if k.endswith(".ERR")]
        text = b"".join(result).decode("cp932", "replace")
        if case["err_has"] not in text:
            faults.append(f"result file lacks {case['err_has']!r}")
    if "fixed_log_projects" in case:
        text = after.get("log/ZENKARO.ERR", b"").decode("cp932", "replace")
        n = text.count("CheckProject = ")
        if n != case["fixed_log_projects"]:
            faults.append(f"fixed log holds {n} projects")
    if "output" in case:
        name, pattern = case["output"]
        text = after.get(name, b"").decode("utf-8", "replace")
        if not re.search(pattern, text):
            faults.append(f"{name}: {text[:300]!r} does not match {pattern!r}")
    return faults


def interrupt_case():
    """Ctrl+C during a long run: exit 130, stderr names the incomplete
    result file, stdout does not name it. The run is a project listing one
    large module many times; SIGINT is sent once its result file exists."""
    work = tempfile.mkdtemp(prefix="zk-cli-")
    try:
        program = setup(work)
        big = os.path.join(work, "big")
        os.makedirs(big)
        body = ['Attribute VB_Name = "Big"', "Option Explicit"]
        for i in range(2000):
            body += [f"Private Sub P{i}(a)", "  Dim x", "  x = Trim(a)",
                     "End Sub"]
        with open(os.path.join(big, "Big.bas"), "wb") as f:
            f.write(crlf(*body))
        with open(os.path.join(big, "Big.vbp"), "wb") as f:
            f.write(crlf("Type=Exe", *["Module=Big; Big.bas"] * 2000))
        result = os.path.join(big, "Big.ERR")
        p = subprocess.Popen([program, ALL, big + "/Big.vbp"], cwd=work,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             env=dict(os.environ, LC_ALL="C"))
        # The run writes a new file beside the result file (".zk...tmp")
        # and renames it into place at the end (or at the stop).
        while (p.poll() is None and not os.path.exists(result) and
               not any(n.startswith(".zk") for n in os.listdir(big))):
            time.sleep(0.01)
        p.send_signal(signal.SIGINT)
        out, err = p.communicate()
        faults = []
        if p.returncode != 130:
            faults.append(f"exit status {p.returncode}, expected 130 "
                          "(did the run end before the interrupt?)")
        want = (f"zenkaro: stopped\nzenkaro: {result}: the result file is "
                "incomplete\n")
        if err.decode() != want:
            faults.append(f"stderr {err.decode()!r}, expected {want!r}")
        if out:
            faults.append(f"stdout {out.decode()!r}, expected nothing")
        return faults
    finally:
        shutil.rmtree(work)


def physical_lines_case():
    """gnu lines give the physical line whatever /H is: a code attribute line
    (left out of the editor's numbering), tab-indented lines and continued
    lines (a finding is on the continuation's last line, as with /H1)."""
    work = tempfile.mkdtemp(prefix="zk-cli-")
    try:
        program = setup(work)
        with open(os.path.join(work, "M.bas"), "wb") as f:
            f.write(crlf('Attribute VB_Name = "M"', "Option Explicit",
                         "Public Property Get Value() As Long",
                         "Attribute Value.VB_UserMemId = 0",
                         '\tValue = Len(Trim("a"))', "End Property",
                         "Private Sub Foo(a As Long, _", "    b As Long)",
                         "\tDim s As String", '\ts = Mid("abc", _', "\t  2)",
                         "End Sub"))
        with open(os.path.join(work, "P.vbp"), "wb") as f:
            f.write(crlf("Type=Exe", "Module=M; M.bas"))
        want = [(5, "M"), (3, "U"), (8, "B"), (11, "M"), (8, "U"), (8, "U"),
                (8, "N")]
        faults = []
        for h in ("/H0", "/H1"):
            r = subprocess.run([program, "--format=gnu", ALL + h, "P.vbp"],
                               cwd=work, capture_output=True,
                               env=dict(os.environ, LC_ALL="C"))
            got = [(int(m.group(1)), m.group(2)) for m in re.finditer(
                r"^M\.bas:(\d+): warning: .* \[([A-Z])\]$",
                r.stdout.decode(), re.M)]
            if got != want:
                faults.append(f"{h}: {got}, expected {want}")
        return faults
    finally:
        shutil.rmtree(work)


def main():
    failures = 0
    faults = physical_lines_case()
    print(("FAIL " if faults else "ok   ") + "physical lines in gnu output")
    for f in faults:
        print("     " + f)
    failures += bool(faults)
    for case in CASES:
        faults = run_case(case)
        print(("FAIL " if faults else "ok   ") + case["name"])
        for f in faults:
            print("     " + f)
        failures += bool(faults)
    faults = interrupt_case()
    print(("FAIL " if faults else "ok   ") + "Ctrl+C")
    for f in faults:
        print("     " + f)
    failures += bool(faults)
    if failures:
        print(f"{failures} command-line case(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
