#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz and runs them one after another, SECONDS each (default 120). Seeds come from
# fuzz/corpus/TARGET and the project's test data; what a run learns stays in
# build-fuzz/corpus/TARGET. A crash, a leak or a time-out is kept as fuzz/crashes/TARGET-*.
# FUZZ_TARGETS="fuzz_script fuzz_ini" runs only those targets. Exit code 1 when a run failed.
# Needs clang and libclang-rt-14-dev (apt-get install clang libclang-rt-14-dev).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
build=${BUILD_DIR:-build-fuzz}
jobs=${FUZZ_BUILD_JOBS:-2}
for tool in clang clang++; do
  command -v "$tool" >/dev/null || { echo "fuzz: $tool is missing (apt-get install clang libclang-rt-14-dev)" >&2; exit 1; }
done

flags="-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer-no-link"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DPREHLEDY_TESTS=OFF -DPREHLEDY_FUZZ=ON >/dev/null

all=(fuzz_template fuzz_expression fuzz_script fuzz_sql_split fuzz_param_language fuzz_ini
     fuzz_cp1250 fuzz_pages fuzz_register_answer)
read -r -a targets <<<"${FUZZ_TARGETS:-${all[*]}}"
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

# Seed folders of a target beside fuzz/corpus/TARGET.
seeds() {
  case $1 in
    fuzz_template) echo engine/tests/data/fr3 engine/tests/data/corpus demo/templates prehledy/dist ;;
    fuzz_script) echo engine/script/tests/data ;;
    fuzz_register_answer) echo firmlook/tests/data ;;
    fuzz_sql_split) echo prehledy/dist/sql ;;
  esac
}

mkdir -p fuzz/crashes
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
failed=()
for t in "${targets[@]}"; do
  work=$build/corpus/$t
  mkdir -p "$work" "fuzz/corpus/$t"
  read -r -a extra <<<"$(seeds "$t")"
  echo "=== $t ($seconds s)"
  status=0
  "$build/fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="fuzz/crashes/$t-" \
    "$work" "fuzz/corpus/$t" "${extra[@]}" >"$build/$t.log" 2>&1 || status=$?
  grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY|artifact_prefix)' \
    "$build/$t.log" || true
  [ "$status" -eq 0 ] || failed+=("$t")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failures in ${failed[*]} (inputs in fuzz/crashes/, logs in $build/)" >&2
  exit 1
fi
