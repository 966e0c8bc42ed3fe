#!/bin/bash
# tests/run-tests.sh over a small CTest project of its own: a test that passes, one that
# fails, two that skip (a skip code, a GoogleTest skip under a long name), and one that ends
# only once the runner has shown a finished test, so progress must come as tests end.
set -euo pipefail
# shellcheck source=child.sh
source "$SOURCE_DIR/tests/child.sh"

mkdir "$work/project"
cat >"$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(fixture NONE)
enable_testing()
add_test(NAME passes COMMAND sh -c "echo fine")
add_test(NAME waits COMMAND sh -c [[
    i=0
    until [ -e "$SEEN" ]; do
        i=$((i + 1))
        [ "$i" -lt 300 ] || { echo "no progress line in 30 s while tests ran"; exit 1; }
        sleep 0.1
    done]])
add_test(NAME fails COMMAND sh -c "echo 'the failure, line 1'; echo 'the failure, line 2'; exit 3")
add_test(NAME skips COMMAND sh -c "echo 'skipped: no frobnicator here'; exit 77")
set_tests_properties(skips PROPERTIES SKIP_RETURN_CODE 77)
set(long "Suite/ATestNamedAtSuchLengthThatItsProgressLineWouldRunFarPastAHundredCharactersIfWhole.Case/7")
add_test(NAME ${long} COMMAND printf "%s\\n" "x.cpp:9: Skipped" "range checks are compiled out"
    "[  SKIPPED ] ${long} (0 ms)")
set_tests_properties(${long} PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
CMAKE
cmake -S "$work/project" -B "$work/build" -G Ninja >"$work/configure.log" 2>&1 ||
    fail "the fixture project does not configure"

export SEEN=$work/seen
bash "$SOURCE_DIR/tests/run-tests.sh" --test-dir "$work/build" -j 5 >"$work/out" 2>&1 &
pid=$!
waited=0
until grep -qE '^\[[0-9]/5\] passes +passed' "$work/out"; do
    kill -0 "$pid" 2>/dev/null || break
    [ "$waited" -lt 300 ] || break
    sleep 0.1
    waited=$((waited + 1))
done
touch "$SEEN"
status=0
wait "$pid" || status=$?
pid=
out=$work/out

expected=0
ctest --test-dir "$work/build" >/dev/null 2>&1 || expected=$?
[ "$expected" -ne 0 ] || fail "ctest itself passed the fixture"
[ "$status" -eq "$expected" ] || fail "the runner ended with $status, ctest with $expected"

wide=$(awk 'length > 100' "$out")
[ -z "$wide" ] || fail "lines over 100 characters: $wide"
! grep -q 'Start ' "$out" || fail "CTest's Start lines are shown"

# One progress line per test, each with its status; the long name cut in its middle.
[ "$(grep -cE '^\[[0-9]/5\] ' "$out")" -eq 5 ] || fail "not one progress line per test"
for expect in 'passes +passed' 'waits +passed' 'fails +FAILED' 'skips +skipped' \
    'Suite/ATestNamed[A-Za-z]*[.][.][.][A-Za-z]*Whole[.]Case/7 +skipped'; do
    grep -qE "^\[[0-9]/5\] $expect [0-9.]+ s$" "$out" || fail "no progress line /$expect/"
done

# The failure's output in full, right after its line.
grep -A2 -E '^\[[0-9]/5\] fails ' "$out" | tail -n 2 | tr '\n' '|' |
    grep -qx 'the failure, line 1|the failure, line 2|' || fail "the failure's output is not shown"

# The skipped tests with their reasons, then CTest's summary at the end.
grep -qx '  skips: skipped: no frobnicator here' "$out" || fail "no reason for the skip code"
grep -qE '^  Suite/.*[.][.][.].*: range checks are compiled out$' "$out" ||
    fail "no reason for the GoogleTest skip"
order=$(grep -nE '^\[5/5\]|^Skipped, with their reasons:|tests failed out of 5$|^  [0-9]+ - fails \(Failed\)$' \
    "$out" | cut -d: -f1 | tr '\n' ' ')
read -r last_test skips summary failed <<<"$order"
if [ -z "${failed:-}" ] || [ "$last_test" -gt "$skips" ] || [ "$skips" -gt "$summary" ] ||
    [ "$summary" -gt "$failed" ]; then
    fail "progress, skips and summary not in that order ($order)"
fi
