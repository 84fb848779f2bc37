#!/bin/sh
# Whole-process timing of a report written as PDF: `bench_rendering --pdf` run
# several times, each a fresh process (Qt start-up and font loading included), as
# the posting job's report request runs. Prints every run and the median in seconds.
#
#   bench/rendering_pdf.sh [bench_rendering binary] [rows per section] [runs]
set -eu
bin=${1:-build/release/bin/bench_rendering}
rows=${2:-2000}
runs=${3:-7}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export QT_HASH_SEED=0
times=""
i=0
while [ $i -lt "$runs" ]; do
    start=$(date +%s.%N)
    "$bin" --pdf "$out/report.pdf" "$rows"
    end=$(date +%s.%N)
    t=$(awk "BEGIN { print $end - $start }")
    times="$times $t"
    printf 'run %d: %.3f s\n' $((i + 1)) "$t"
    i=$((i + 1))
done
pages=$(pdfinfo "$out/report.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
median=$(echo "$times" | tr ' ' '\n' | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
printf 'median %.3f s for %s rows per section, %s pages\n' "$median" "$rows" "${pages:-?}"
