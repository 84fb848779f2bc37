#!/bin/sh
# Builds the datapacket fuzz target with clang when needed and runs it on the seed
# corpus for a number of seconds. New inputs go to a working corpus in the build
# folder, so the committed seeds stay as they are; a crash leaves its input there too.
# usage: run_fuzz.sh BUILD_DIR [SECONDS]
set -eu
build_dir=$1
seconds=${2:-5}
source_dir=$(cd "$(dirname "$0")" && pwd)

if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" >/dev/null
fi
ninja -C "$build_dir" -j2 fuzz_cds_reader
mkdir -p "$build_dir/corpus" "$build_dir/findings"
cd "$build_dir/findings"
exec "$build_dir/fuzz_cds_reader" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$build_dir/corpus" "$source_dir/corpus"
