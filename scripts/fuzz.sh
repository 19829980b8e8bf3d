#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz and runs them one after another, SECONDS each (default 120). Seeds come from
# fuzz/corpus/TARGET and the project's test data; what a run learns stays in
# build-fuzz/corpus/TARGET. A crash, a leak or a time-out is kept as fuzz/crashes/TARGET-*.
#
# scripts/fuzz.sh --long MINUTES runs every target for MINUTES, FUZZ_JOBS (default 4) targets at
# a time; each finding is kept and minimised (fuzz/crashes/TARGET-*.min), and the executions
# and the coverage of each target are listed at the end (build-fuzz/summary.txt).
#
# FUZZ_TARGETS="fuzz_script fuzz_ini" runs only those targets. Exit code 1 when a run failed.
# Needs clang and libclang-rt-14-dev (apt-get install clang libclang-rt-14-dev).
set -euo pipefail
cd "$(dirname "$0")/.."
long=0
if [ "${1:-}" = --long ]; then
  long=1
  seconds=$((${2:?--long needs the minutes each target runs} * 60))
else
  seconds=${1:-120}
fi
build=${BUILD_DIR:-build-fuzz}
jobs=${FUZZ_BUILD_JOBS:-2}
parallel=${FUZZ_JOBS:-4}
for tool in clang clang++; do
  command -v "$tool" >/dev/null || { echo "fuzz: $tool is missing (apt-get install clang libclang-rt-14-dev)" >&2; exit 1; }
done

flags="-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer-no-link"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DPREHLEDY_TESTS=OFF -DPREHLEDY_FUZZ=ON >/dev/null

all=(fuzz_template fuzz_expression fuzz_script fuzz_sql_split fuzz_param_language fuzz_ini
     fuzz_cp1250 fuzz_pages fuzz_register_answer fuzz_xml_filling fuzz_html_pages)
read -r -a targets <<<"${FUZZ_TARGETS:-${all[*]}}"
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

# Seed folders of a target beside fuzz/corpus/TARGET.
seeds() {
  case $1 in
    fuzz_template) echo engine/tests/data/fr3 engine/tests/data/corpus demo/templates prehledy/dist ;;
    fuzz_script) echo engine/script/tests/data ;;
    fuzz_register_answer) echo firmlook/tests/data ;;
    fuzz_sql_split) echo prehledy/dist/sql ;;
    fuzz_html_pages) echo fuzz/corpus/fuzz_pages ;;
  esac
}

mkdir -p fuzz/crashes
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen

# Runs one target for $seconds; the status goes into $build/TARGET.status. In the long mode a
# finding does not end the run (-fork keeps going) and every finding is minimised afterwards.
fuzz_one() {
  local t=$1 work=$build/corpus/$1 status=0
  mkdir -p "$work" "fuzz/corpus/$t"
  read -r -a extra <<<"$(seeds "$t")"
  local options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1
                 -artifact_prefix="fuzz/crashes/$t-")
  [ "$long" = 1 ] && options+=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  "$build/fuzz/$t" "${options[@]}" "$work" "fuzz/corpus/$t" "${extra[@]}" >"$build/$t.log" 2>&1 ||
    status=$?
  if [ "$long" = 1 ]; then
    for finding in fuzz/crashes/"$t"-*; do
      [ -f "$finding" ] || continue
      case $finding in *.min) continue ;; esac
      [ -f "$finding.min" ] && continue
      "$build/fuzz/$t" -minimize_crash=1 -max_total_time=120 -timeout=20 -runs=100000 \
        -exact_artifact_path="$finding.min" "$finding" >>"$build/$t.minimise.log" 2>&1 || true
      [ -f "$finding.min" ] || cp "$finding" "$finding.min"
      status=1
    done
  fi
  echo "$status" >"$build/$t.status"
}

# Executions and coverage (edges, features) of a target's log.
summary_line() {
  local log=$build/$1.log runs cov
  # The final statistics; in the long mode (-fork) the last progress line "#N: cov: ..." instead.
  runs=$( (grep -oE 'stat::number_of_executed_units: [0-9]+' "$log" || true) | awk '{print $2}' | tail -1)
  [ -n "$runs" ] || runs=$( (grep -oE '^#[0-9]+' "$log" || true) | tail -1 | tr -d '#')
  cov=$( (grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" || true) | tail -1)
  printf '%-22s executions %-10s %s status %s\n' "$1" "$runs" "${cov:-cov: ?}" \
    "$(cat "$build/$1.status")"
}

failed=()
if [ "$long" = 1 ]; then
  echo "=== ${#targets[@]} targets, $((seconds / 60)) min each, $parallel at a time"
  running=0
  for t in "${targets[@]}"; do
    fuzz_one "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
      wait -n || true
      running=$((running - 1))
    fi
  done
  wait
  : >"$build/summary.txt"
  for t in "${targets[@]}"; do
    summary_line "$t" | tee -a "$build/summary.txt"
    [ "$(cat "$build/$t.status")" -eq 0 ] || failed+=("$t")
  done
else
  for t in "${targets[@]}"; do
    echo "=== $t ($seconds s)"
    fuzz_one "$t"
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY|artifact_prefix)' \
      "$build/$t.log" || true
    [ "$(cat "$build/$t.status")" -eq 0 ] || failed+=("$t")
  done
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failures in ${failed[*]} (inputs in fuzz/crashes/, logs in $build/)" >&2
  exit 1
fi
