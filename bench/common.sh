# shellcheck shell=bash
# What bench/run and bench/combine_custom_split share; sourced by both, not run.
#
#   PARVEX=path        the binary to time (default: a Release build under bench/data/build)
#   BENCH_RUNS=5       runs of each tool; the fastest counts (default 3)
#   BENCH_CORPUS=dir   the games the inputs are made of (default: shared/corpus beside the clone)
#   BENCH_DATA=dir     where inputs, builds and work files go (default: bench/data)

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
data=${BENCH_DATA:-$repo/bench/data}
corpus=${BENCH_CORPUS:-$repo/../shared/corpus}
runs=${BENCH_RUNS:-3}
work=$data/work
if ! compgen -G "$corpus/*.pgn" >/dev/null; then
  echo "no .pgn files in $corpus; set BENCH_CORPUS" >&2
  exit 1
fi
mkdir -p "$data"

if [[ -z ${PARVEX:-} ]]; then
  cmake -S "$repo" -B "$data/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$data/build" --target parvex -j "$(nproc)" >/dev/null
  PARVEX=$data/build/parvex
fi
# The tools run in the work directory, so a relative path is made absolute.
PARVEX=$(cd "$(dirname "$PARVEX")" && pwd)/$(basename "$PARVEX")

# Makes `file` (kept from an earlier run when it is large enough): the corpus
# files one after another with the line ends of `style`, repeated until the
# file holds at least `bytes` bytes.
make_repeated() {  # style (lf or crlf) file bytes
  local style=$1 file=$2 bytes=$3 f
  [[ -s $file && $(stat -c %s "$file") -ge $bytes ]] && return
  for f in "$corpus"/*.pgn; do
    if [[ $style == lf ]]; then sed 's/\r$//' "$f"; else sed 's/\r$//; s/$/\r/' "$f"; fi
  done >"$file.unit"
  : >"$file"
  while (($(stat -c %s "$file") < bytes)); do cat "$file.unit" >>"$file"; done
  rm -f "$file.unit"
}

# Runs the command `runs` times in $work with its standard input from `input`,
# each time after the shell text `clean` and followed by the shell text
# `check` (both run in $work, where the command's console output is left in
# console.out); prints "seconds peak-KiB" of the fastest run. A failed run or
# check ends the benchmark.
best_of() {  # input clean check command...
  local input=$1 clean=$2 check=$3 best="" line status i
  shift 3
  mkdir -p "$work"
  for ((i = 0; i < runs; ++i)); do
    (cd "$work" && eval "$clean")
    status=0
    (cd "$work" && /usr/bin/time -f "%e %M" -o "$data/time.out" "$@" <"$input" \
      >"$work/console.out" 2>&1) || status=$?
    if ((status != 0)) || ! (cd "$work" && eval "$check"); then
      echo "failed (exit status $status): $*" >&2
      tail -8 "$work/console.out" >&2
      exit 1
    fi
    line=$(tail -1 "$data/time.out")
    if [[ -z $best ]] || awk -v a="${line%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
      best=$line
    fi
  done
  echo "$best"
}

ratio() {  # a b
  awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}
