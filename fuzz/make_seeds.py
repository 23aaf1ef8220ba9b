#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets (fuzz/corpus/<target>/).

The seeds are the project's own VB6 files: a small project made by the
benchmark's generator (bench/gen_project.py), the sample projects in
examples/ and the golden cases in tests/fixtures/, each cut to a few
kilobytes and given the configuration bytes that its target reads first
(see the comment at the top of each fuzz_*.cc). The output is
deterministic; the old corpus is replaced.

  make_seeds.py [--out fuzz/corpus] [--max-bytes 6000]
"""

import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
GENERATOR = os.path.join(ROOT, "bench", "gen_project.py")

# Module kind codes (1 to 7) by member extension.
KINDS = {".bas": 1, ".cls": 2, ".frm": 3, ".dob": 4, ".ctl": 5, ".pag": 6,
         ".dsr": 7}
SEPARATOR = b"\n--8<--\n"


def cut(data, limit):
    """The first lines of data, at most limit bytes, cut at a line end."""
    if len(data) <= limit:
        return data
    end = data.rfind(b"\n", 0, limit)
    return data[:end + 1] if end > 0 else data[:limit]


def read(path, limit):
    with open(path, "rb") as f:
        return cut(f.read(), limit)


def generated_project(work):
    """The files of a small project from the benchmark's generator."""
    if not os.path.exists(GENERATOR):
        return []
    out = os.path.join(work, "gen")
    subprocess.check_call([sys.executable, GENERATOR, out, "--lines", "6000"],
                          stdout=subprocess.DEVNULL)
    return sorted(os.path.join(out, n) for n in os.listdir(out))


def project_files():
    """Every VB6 file of examples/ and tests/fixtures/, in a fixed order."""
    found = []
    for top in ("examples", os.path.join("tests", "fixtures")):
        for folder, dirs, files in os.walk(os.path.join(ROOT, top)):
            dirs.sort()
            dirs[:] = [d for d in dirs if d != "expected"]
            for n in sorted(files):
                found.append(os.path.join(folder, n))
    return found


class Corpus:
    def __init__(self, out):
        self.out = out
        self.count = {}

    def add(self, target, data):
        folder = os.path.join(self.out, target)
        os.makedirs(folder, exist_ok=True)
        name = hashlib.sha1(data).hexdigest()[:16]
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        self.count[target] = self.count.get(target, 0) + 1


def source_seeds(corpus, members, limit):
    # Switches all on, CSV output (so the record count is checked), module
    # variables; then tag jump, function list and the "~PLUS" marker.
    variants = [(0xFF, 0x1F, 0x15), (0xFF, 0x5F, 0x17), (0x00, 0x80, 0x04),
                (0xFF, 0x3F, 0x1E)]
    for i, path in enumerate(members):
        kind = KINDS[os.path.splitext(path)[1].lower()]
        b1, b2, b3 = variants[i % len(variants)]
        corpus.add("fuzz_source_file",
                   bytes([kind - 1, b1, b2, b3, 0]) + read(path, limit))
    # Long lines (a 200 KB literal on a DoEvents line, a 100 KB expression),
    # so that costs growing with a line's length are within reach.
    corpus.add("fuzz_source_file",
               bytes([1, 0xFF, 0x1F, 0x00, 0x00]) +
               b'Attribute VB_Name = "Long"\r\nSub A()\r\n'
               b'    DoEvents: x = "' + b"ab" * 100000 + b'"\r\n'
               b"    y = 1 " + b"+ 1 " * 20000 + b"\r\nEnd Sub\r\n")


def project_seeds(corpus, by_ext, limit):
    def first(ext, n=0):
        files = by_ext.get(ext, [])
        return read(files[n % len(files)], limit) if files else b""

    app = (b"Type=Exe\r\nForm=Form1.frm\r\nModule=Module1; Module1.bas\r\n"
           b"Class=Class1; Class1.cls\r\nUserControl=sub\\Ctl.ctl\r\n"
           b"Startup=\"Sub Main\"\r\n")
    sub = b"Type=Exe\r\nModule=M; ..\\Module1.bas\r\nForm=..\\Form1.frm\r\n"
    group = (b"VBGROUP 5.0\r\nStartupProject=App.vbp\r\n"
             b"Project=sub\\Sub.vbp\r\n")
    for n in range(2):
        members = [first(".frm", n), first(".bas", n), first(".cls", n),
                   sub, first(".ctl", n)]
        plain = SEPARATOR.join([app] + members)
        grouped = SEPARATOR.join([group, app] + members)
        # No failure, then each injected failure in turn.
        for failure in range(7):
            b0 = 0x10 | (0x01 if (n + failure) % 2 else 0) | (n & 1) << 2
            header = bytes([b0, 0xFF, 0x1F | failure << 5, 3 + 7 * n])
            corpus.add("fuzz_project",
                       header + (grouped if b0 & 1 else plain))


def settings_seeds(corpus, inis):
    recent8 = "".join("Recent%d=C:\\p%d\\App.vbp\r\n" % (i, i)
                      for i in range(1, 9))
    hand_made = [
        "; no empty line at all\r\n1,2\r\n",
        "x\r\n\r\n[WINDOW]\r\n100,200\r\n\"C:\\a,b\\App.vbp\"\r\n"
        "1,1,1,1,1,1,0,1,1,1,0,1,1,0,0,0,1,0,0,0\r\nFixPath= C:\\log\\ \r\n"
        + recent8 + "\r\n[USERWORD]\r\n0,DoEvents,msg,extra\r\n"
        "\r\n[CONTROL]\r\nTextBox,Text\r\n\r\n[BYVAL]\r\nInteger,%\r\n"
        "Long,&,x\r\nVariant\r\n",
        "x\r\n\r\n[WINDOW]\r\n;c\r\n1,2\r\n\"\"\r\n2,2,2,2,2,2,2,2,2,2,2,2,2,"
        "2,2,2,2,2,2,2\r\nFixPath=\r\nRecent1=\r\nRecent2= a=b\r\n",
    ]
    seeds = [open(p, "rb").read() for p in inis]
    seeds += [s.encode("cp932") for s in hand_made]
    for i, data in enumerate(seeds):
        for full in (0, 3 + i):
            corpus.add("fuzz_settings", bytes([full]) + data)


def command_line_seeds(corpus):
    lines = [
        "/O1/P0/~INI/~SILENT \"C:\\p\\App.vbp\"",
        "/L1/K1 \"C:\\log dir\\\"/~CSV C:\\p\\App.vbp",
        "/O2 C:\\p\\App.vbp/!/~PLUS",
        "/K0/G1/S1/H1 \"C:\\p\\グループ.vbg\"",
        "\"C:\\p\\a.vbp",
        "/X1/~ini/O",
    ]
    for line in lines:
        corpus.add("fuzz_command_line", b"\x00" + line.encode("cp932"))
    argv = [["/O1", "~f/App.vbp"], ["/K1", "/tmp/", "x.VBG"],
            ["~INI", "../p/./App.vbp"]]
    for args in argv:
        corpus.add("fuzz_command_line",
                   b"\x01" + b"\x00".join(a.encode() for a in args))


def cp932_seeds(corpus, members, limit):
    for i, path in enumerate(members[:12]):
        corpus.add("fuzz_cp932", bytes([i * 37 % 256]) + read(path, limit))
    odd = [b"\x82\xa0\r\x83\x5c\n\x95\x5c\r\n\x81", b"\x80\xa0\xfd\xfe\xff",
           b"\xf0\x40\xf9\xfc\x85\x40\x00\r\r\n\n"]
    for data in odd:
        corpus.add("fuzz_cp932", b"\x05" + data)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--out", default=os.path.join(HERE, "corpus"))
    p.add_argument("--max-bytes", type=int, default=6000)
    a = p.parse_args()
    with tempfile.TemporaryDirectory() as work:
        files = generated_project(work) + project_files()
        by_ext = {}
        for f in files:
            by_ext.setdefault(os.path.splitext(f)[1].lower(), []).append(f)
        members = [f for f in files if os.path.splitext(f)[1].lower() in KINDS]
        inis = [f for f in files if os.path.basename(f) == "ZENKARO.INI"]
        inis.append(os.path.join(ROOT, "dist", "ZENKARO.INI"))
        shutil.rmtree(a.out, ignore_errors=True)
        corpus = Corpus(a.out)
        source_seeds(corpus, members, a.max_bytes)
        project_seeds(corpus, by_ext, a.max_bytes // 3)
        settings_seeds(corpus, inis)
        command_line_seeds(corpus)
        cp932_seeds(corpus, members, a.max_bytes)
    for target in sorted(corpus.count):
        print("%-18s %d seeds" % (target, corpus.count[target]))


if __name__ == "__main__":
    main()
