#!/bin/bash
# A finding on one very long source line: the Linux program writes the line
# in full, wrapped, and its memory stays a small multiple of the line's
# length (wrapping once copied the rest of the line for every part and kept
# every part until the end: memory grew with the square of the length).
# Usage: long_line_test.sh ZENKARO_BINARY
set -euo pipefail

zenkaro=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 4 MB of literal in a DoEvents line: /W1 reports it with the line (/L0: the
# list form, whatever the settings file beside the program says). A second,
# clean member lets --jobs 2 analyse the members in worker threads, where
# the finding is put into its lines apart before it is written.
python3 - "$work" <<'PYEOF'
import sys, os
work = sys.argv[1]
body = b'ab cd' * (4 * 1024 * 1024 // 5)
with open(os.path.join(work, 'Big.vbp'), 'wb') as f:
    f.write(b'Type=Exe\r\nModule=Big; Big.bas\r\nModule=Small; Small.bas\r\n')
with open(os.path.join(work, 'Small.bas'), 'wb') as f:
    f.write(b'Attribute VB_Name = "Small"\r\nOption Explicit\r\n')
with open(os.path.join(work, 'Big.bas'), 'wb') as f:
    f.write(b'Attribute VB_Name = "Big"\r\nOption Explicit\r\n'
            b'Private Sub Main()\r\n    DoEvents: x = "' + body +
            b'"\r\nEnd Sub\r\n')
PYEOF

for jobs in 2 1; do
  status=0
  (cd "$work" && /usr/bin/time -o "$work/peak$jobs" -f %M \
    "$zenkaro" --jobs "$jobs" /W1/L0/~INI/~SILENT Big.vbp >/dev/null \
    2>"$work/stderr") || status=$?
  if [ "$status" -ne 1 ]; then
    echo "long_line: exit status $status at --jobs $jobs, expected 1 (findings)"
    cat "$work/stderr"
    exit 1
  fi
  [ "$jobs" = 1 ] || mv "$work/Big.ERR" "$work/Big.ERR.$jobs"
done
if ! cmp -s "$work/Big.ERR" "$work/Big.ERR.2"; then
  echo "long_line: the result file at --jobs 2 differs from --jobs 1"
  exit 1
fi

# The parts of the line, put together again, give the line as written.
python3 - "$work" <<'PYEOF'
import sys, os
work = sys.argv[1]
src = open(os.path.join(work, 'Big.bas'), 'rb').read().split(b'\r\n')[3].strip()
lines = open(os.path.join(work, 'Big.ERR'), 'rb').read().split(b'\r\n')
indent = b' ' * 12 + b'> '
mark = '⇔'.encode('cp932')
parts = [l for l in lines if l.startswith(indent)]
joined = []
for p in parts:
    body = p[len(indent):]
    if len(p) > 82:
        sys.exit('long_line: a part of %d bytes' % len(p))
    joined.append(body[:-len(mark)] if body.endswith(mark) else body)
joined = b''.join(joined)
if joined != src:
    sys.exit('long_line: the wrapped parts do not give the line back '
             '(%d of %d bytes)' % (len(joined), len(src)))
PYEOF

# The line is 4 MB (8 MB as UTF-16): the program holds its text once (the
# reader decodes it as it reads, the finding only views it): some 14 MB in
# all, more under the address sanitizer; the square of its length would be
# hundreds of gigabytes, a copy per check or finding a few more times 8 MB.
# In worker threads the finding's lines (some 5 MB) are kept until the
# member's turn to be written.
for jobs in 1 2; do
  peak_kb=$(tail -n 1 "$work/peak$jobs")
  if [ "$peak_kb" -gt $((96 * 1024)) ]; then
    echo "long_line: peak ${peak_kb} KB for a 4 MB line at --jobs $jobs"
    exit 1
  fi
  echo "long_line: peak ${peak_kb} KB at --jobs $jobs"
done
