#!/usr/bin/env python3
"""Compares a run's SARIF log and gnu lines with its .ERR result files.

Usage: check_formats.py FOLDER PROJECT SARIF GNU VALIDATION

FOLDER is where the runs were made (the paths in SARIF and gnu are relative
to it), PROJECT the .vbp or .vbg checked (with /H1 for the SARIF run, so
the .ERR shows physical lines), VALIDATION the validator's own SARIF log.
Exits 1, saying why, when the validator found an error, or when the
findings differ in number, file or line.
"""
import json
import os
import re
import sys
import urllib.parse

SECOND = re.compile(r"^ {13}(.*?)(?:\((-?\d+)\))?(?: (?:関数|ｵﾌﾞｼﾞｪｸﾄ)\[ .* \])?$")


def projects_of(folder, project):
    path = os.path.join(folder, project)
    if project.lower().endswith(".vbp"):
        return [path]
    base = os.path.dirname(path)
    out = []
    for line in open(path, "rb").read().decode("cp932").splitlines():
        value = line.split("=", 1)[-1]
        if len(line) >= 13 and line.upper().endswith("VBP"):
            out.append(os.path.join(base, value.replace("\\", "/")))
    return out


def err_findings(vbp):
    """(file, line) of every finding of the project's .ERR, in order."""
    err = vbp[:-3] + "ERR"
    lines = open(err, "rb").read().decode("cp932").split("\r\n")
    folder = os.path.dirname(vbp)
    found = []
    for i in range(1, len(lines)):
        head = lines[i - 1]
        if head.startswith(" ") or ":" not in head or len(head) < 13:
            continue
        if head[12] != ":" and not head[:13].rstrip().endswith(":"):
            pass
        m = SECOND.match(lines[i])
        if not m:
            continue
        member = m.group(1).replace("\\", "/")
        line = int(m.group(2)) if m.group(2) else 0
        path = os.path.normpath(os.path.join(folder, member))
        found.append((path, max(line, 0)))
    return found


def main():
    folder, project, sarif, gnu, validation = sys.argv[1:6]
    ok = True
    errors = [r for run in json.load(open(validation))["runs"]
              for r in run.get("results", []) if r.get("level") == "error"]
    if errors:
        print(f"validator: {len(errors)} error(s)")
        for r in errors[:10]:
            print("  ", r.get("ruleId"), r["message"].get("text", "")[:200])
        ok = False
    expected = []
    for vbp in projects_of(folder, project):
        expected += err_findings(vbp)
    log = json.load(open(sarif))
    got_sarif = []
    for r in log["runs"][0]["results"]:
        loc = r["locations"][0]["physicalLocation"]
        uri = urllib.parse.unquote(loc["artifactLocation"]["uri"])
        line = loc.get("region", {}).get("startLine", 0)
        got_sarif.append((os.path.normpath(os.path.join(folder, uri)), line))
    got_gnu = []
    for text in open(gnu, encoding="utf-8").read().splitlines():
        m = re.match(r"^(.*?)(?::(\d+))?: warning: ", text)
        if m:
            got_gnu.append((os.path.normpath(os.path.join(folder, m.group(1))),
                            int(m.group(2) or 0)))
    for name, got in (("sarif", got_sarif), ("gnu", got_gnu)):
        if got != expected:
            ok = False
            print(f"{name}: {len(got)} findings, .ERR: {len(expected)}")
            for a, b in zip(got, expected):
                if a != b:
                    print(f"  first difference: {name} {a}, .ERR {b}")
                    break
    if ok:
        print(f"{len(expected)} findings agree; validator: 0 errors")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
