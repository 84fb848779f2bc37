#!/bin/sh
# Builds a fuzz target (the datapacket reader unless named) with clang when needed and
# runs it on its seed corpus for a number of seconds. New inputs go to a working corpus
# in the build folder, so the committed seeds stay as they are; a crash leaves its input
# there too.
# usage: run_fuzz.sh BUILD_DIR [SECONDS] [TARGET]
set -eu
mkdir -p "$1"
build_dir=$(cd "$1" && pwd) # absolute: the run below changes folder
seconds=${2:-5}
target=${3:-fuzz_cds_reader}
source_dir=$(cd "$(dirname "$0")" && pwd)

if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" >/dev/null
fi
ninja -C "$build_dir" -j2 "$target"
# Each target keeps its seeds in corpus (the datapacket reader) or corpus-<name>.
seeds="$source_dir/corpus"
[ "$target" = fuzz_cds_reader ] || seeds="$source_dir/corpus-${target#fuzz_}"
mkdir -p "$build_dir/corpus-$target" "$build_dir/findings-$target"
cd "$build_dir/findings-$target"
exec "$build_dir/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$build_dir/corpus-$target" "$seeds"
