#!/usr/bin/env bash
# Called by scripts/bench.sh: merging 1000 one-page PDF attachments in process (libqpdf) against
# `qpdf --empty --pages ... --` on the same files, side by side. Target: ratio <= 1.20.
# BENCH_MERGE_COUNT changes the number of files.
set -euo pipefail
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$("$BENCH_BUILD/bench/render/bench_render_merge" "$work" "${BENCH_MERGE_COUNT:-1000}" 3)
echo "$out"
check=ok
qpdf --check "$work/merged_in_process.pdf" >/dev/null 2>&1 || check=BAD
echo "qpdf --check of the merged file: $check"
echo "target: ratio <= 1.20"
[ "$check" = ok ]
