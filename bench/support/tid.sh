# Shared by the whole-process benchmarks (bench/*.sh): a wall clock in seconds, and the
# median of a blank-separated list of timings.
now() { date +%s.%N; }
median() { tr ' ' '\n' | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
