#!/bin/bash
# The Linux program in hostile trees and under faults: links, FIFOs and
# devices where files are expected, a file size limit (a full disk), runs
# and settings saves at the same time. Usage:
#   cli_files_test.sh ZENKARO_BINARY SOURCE_DIR
# Every run has a time limit, so a hang fails the test instead of blocking.
set -uo pipefail
# Result files that a run of scripts/run-example.sh left in examples/.
drop_results() {
  find "$1" -type f \( -iname '*.err' -o -iname '*.csv' \) -delete
}

zenkaro=$(realpath "$1")
source_dir=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
limit=${ZK_TEST_TIMEOUT:-60}  # seconds a run may take

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}
ok() { echo "ok   $*"; }

# A fresh copy of the sample in $work/ex (its settings are never saved:
# ~INI, unless a case copies the program).
fresh() {
  rm -rf "$work/ex" "$work/outside"
  cp -r "$source_dir/examples" "$work/ex" && drop_results "$work/ex"
  mkdir -p "$work/outside"
}

# run PROGRAM ARGS...: sets status, leaves stdout/stderr in $work.
run() {
  status=0
  timeout "$limit" "$@" >"$work/stdout" 2>"$work/stderr" || status=$?
  if [ "$status" -eq 124 ]; then fail "timed out: $*"; fi
}

# No new file of the program's may be left in folder $1.
no_leftovers() {
  local left
  left=$(find "$1" -name '.zk*.tmp' -o -name '*~' | head -5)
  if [ -n "$left" ]; then fail "$2: files left behind: $left"; fi
}

sample=$work/ex/Sample/Sample.vbp
result=$work/ex/Sample/Sample.ERR
args=/D1/W1/~INI

# The undisturbed result, to compare with.
fresh
run "$zenkaro" "$args" "$sample"
cp "$result" "$work/expected.ERR"
[ "$status" -eq 1 ] || fail "plain run: status $status"

# --- a link where the result file goes: replaced, never written through --
fresh
printf 'keep me\n' >"$work/outside/victim"
ln -s ../../outside/victim "$result"
run "$zenkaro" "$args" "$sample"
if [ "$(cat "$work/outside/victim")" != "keep me" ]; then
  fail "link: the link's target was written"
elif [ -L "$result" ] || ! cmp -s "$result" "$work/expected.ERR"; then
  fail "link: the result file is not the run's own regular file"
else
  ok "a link at the result file's place is replaced"
fi

fresh
ln -s ../../outside/created "$result"
run "$zenkaro" "$args" "$sample"
if [ -e "$work/outside/created" ]; then
  fail "dangling link: a file was created where it points"
elif [ -L "$result" ] || ! cmp -s "$result" "$work/expected.ERR"; then
  fail "dangling link: the result file is not the run's own"
else
  ok "a dangling link makes no file where it points"
fi

# --- FIFOs and devices are not files: not found, at once -----------------
fresh
rm "$work/ex/Sample/modUtil.bas"
mkfifo "$work/ex/Sample/modUtil.bas"
run "$zenkaro" "$args" "$sample"
if [ "$status" -ne 2 ] || ! grep -q "modUtil.bas" "$work/stderr"; then
  fail "FIFO member: status $status"
  cat "$work/stderr"
else
  ok "a FIFO member is not found (107)"
fi

fresh
mkfifo "$work/ex/Sample/Pipe.vbp"
run "$zenkaro" "$args" "$work/ex/Sample/Pipe.vbp"
[ "$status" -eq 2 ] && ok "a FIFO project fails at once" ||
  fail "FIFO project: status $status"

fresh
ln -s /dev/zero "$work/ex/Sample/Zero.vbp"
run "$zenkaro" "$args" "$work/ex/Sample/Zero.vbp"
[ "$status" -eq 2 ] && ok "a project linked to /dev/zero fails at once" ||
  fail "/dev/zero project: status $status"

fresh
mkfifo "$work/ex/Group.vbg"
run "$zenkaro" "$args" "$work/ex/Group.vbg"
[ "$status" -eq 2 ] && ok "a FIFO group fails at once" ||
  fail "FIFO group: status $status"

fresh
mkfifo "$result"
run "$zenkaro" "$args" "$sample"
if [ "$status" -ne 1 ] || [ -p "$result" ] ||
  ! cmp -s "$result" "$work/expected.ERR"; then
  fail "FIFO result file: status $status"
else
  ok "a FIFO at the result file's place is replaced"
fi

# --- a full disk (file size limit): message 105, status 2, old file kept --
fresh
printf 'an earlier run\r\n' >"$result"
status=0
(ulimit -f 2 && timeout "$limit" "$zenkaro" "$args" "$sample" \
  >"$work/stdout" 2>"$work/stderr") || status=$?
if [ "$status" -ne 2 ]; then
  fail "full disk: status $status"
  cat "$work/stderr"
elif [ "$(cat "$result")" != $'an earlier run\r' ]; then
  fail "full disk: the old result file was changed"
else
  ok "a full disk is an error and keeps the old result file"
fi
no_leftovers "$work/ex" "full disk"

# --- two runs at once: one run's whole file -------------------------------
fresh
other=/O1/P1/A1/U1/B1/E1/~INI
run "$zenkaro" "$other" "$sample"
cp "$result" "$work/other.ERR"
mixed=0
for i in $(seq 20); do
  "$zenkaro" "$args" "$sample" >/dev/null 2>&1 &
  a=$!
  "$zenkaro" "$other" "$sample" >/dev/null 2>&1 &
  b=$!
  wait "$a" "$b"
  if ! cmp -s "$result" "$work/expected.ERR" &&
    ! cmp -s "$result" "$work/other.ERR"; then
    mixed=$((mixed + 1))
  fi
done
[ "$mixed" -eq 0 ] && ok "concurrent runs leave one run's whole file" ||
  fail "concurrent runs: $mixed of 20 results mixed"
no_leftovers "$work/ex" "concurrent runs"

# --- the settings save ------------------------------------------------------
# The program's copy in $work/bin reads $work/bin/ZENKARO.INI.
mkdir -p "$work/bin" "$work/shared"
cp "$zenkaro" "$work/bin/zenkaro"
ini=$work/bin/ZENKARO.INI
save_args="--save-settings /D1/W1"

fresh
rm -f "$ini"
cp "$source_dir/dist/ZENKARO.INI" "$work/shared/ZENKARO.INI"
chmod 640 "$work/shared/ZENKARO.INI"
ln -s ../shared/ZENKARO.INI "$ini"
before=$(cat "$work/shared/ZENKARO.INI")
run "$work/bin/zenkaro" $save_args "$sample"
if [ ! -L "$ini" ]; then
  fail "settings link: replaced by a file"
elif [ "$(cat "$work/shared/ZENKARO.INI")" = "$before" ]; then
  fail "settings link: the shared file did not get the settings"
elif [ "$(stat -c %a "$work/shared/ZENKARO.INI")" != 640 ]; then
  fail "settings link: mode $(stat -c %a "$work/shared/ZENKARO.INI")"
else
  ok "the settings save writes through a link and keeps the mode"
fi
no_leftovers "$work/shared" "settings link"
no_leftovers "$work/bin" "settings link"

rm -f "$ini"
cp "$source_dir/dist/ZENKARO.INI" "$ini"
chmod 444 "$ini"
printf 'victim\n' >"$work/outside/victim"
ln -s ../outside/victim "$ini~"
run "$work/bin/zenkaro" $save_args "$sample"
if ! cmp -s "$ini" "$source_dir/dist/ZENKARO.INI"; then
  fail "read-only settings: the file was changed"
elif [ "$(stat -c %a "$ini")" != 444 ]; then
  fail "read-only settings: mode $(stat -c %a "$ini")"
elif ! grep -qF "$ini" "$work/stderr"; then
  fail "read-only settings: nothing said on stderr"
elif [ "$(cat "$work/outside/victim")" != victim ]; then
  fail "read-only settings: a planted link's target was written"
else
  ok "a read-only settings file is left as it is, with a message"
fi
rm -f "$ini~"

# A FIFO as the settings file is no settings file, at once: beside the
# program the run goes on without one, named by --config it is not found.
rm -f "$ini"
mkfifo "$ini"
run "$work/bin/zenkaro" $save_args "$sample"
[ "$status" -eq 1 ] && [ -p "$ini" ] &&
  ok "a FIFO beside the program is no settings file" ||
  fail "FIFO settings file: status $status"
run "$work/bin/zenkaro" --config="$ini" $save_args "$sample"
[ "$status" -eq 2 ] && [ -p "$ini" ] &&
  ok "a FIFO named by --config is not found" ||
  fail "FIFO --config file: status $status"

# Saves at the same time: the file is always one program's whole output.
rm -f "$ini"
cp "$source_dir/dist/ZENKARO.INI" "$ini"
printf 'victim\n' >"$work/outside/victim"
ln -s ../outside/victim "$ini~"
run "$work/bin/zenkaro" $save_args "$sample"
cp "$ini" "$work/one-save.INI"
pids=()
for i in $(seq 8); do
  "$work/bin/zenkaro" $save_args "$sample" >/dev/null 2>&1 &
  pids+=($!)
done
wait "${pids[@]}"
if ! cmp -s "$ini" "$work/one-save.INI"; then
  fail "concurrent saves: the file is not one program's output"
  diff "$work/one-save.INI" "$ini" | head -20
elif [ "$(cat "$work/outside/victim")" != victim ]; then
  fail "concurrent saves: a planted link's target was written"
else
  ok "concurrent saves leave one program's whole output"
fi
rm -f "$ini~"
no_leftovers "$work/bin" "concurrent saves"

if [ "$failures" -gt 0 ]; then
  echo "cli_files_test: $failures failure(s)"
  exit 1
fi
