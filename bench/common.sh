# shellcheck shell=bash
# What the bench scripts share; sourced by them, not run.
#
#   PARVEX=path        the binary to time (default: a Release build under bench/data/build)
#   BENCH_PORTABLE=1   the default binary built with the portable scanners only
#                      (-DPARVEX_PORTABLE_BLOCKS=ON, under bench/data/build-portable)
#   BENCH_RUNS=7       runs of each tool, taken in turns; the fastest counts (default 7)
#   BENCH_CORPUS=dir   the games the inputs are made of (default: shared/corpus beside the clone)
#   BENCH_DATA=dir     where inputs, builds and work files go (default: bench/data)
#   BENCH_CORES="all one"  the timed runs on all cores, then on one (taskset -c 0)
#   BENCH_CPU=0        the core of the runs on one (one that other work leaves idle)
#   BENCH_PLACES="disk tmpfs"  the timed runs with their inputs and outputs under
#                      BENCH_DATA, then on the tmpfs /dev/shm

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
data=${BENCH_DATA:-$repo/bench/data}
corpus=${BENCH_CORPUS:-$repo/../shared/corpus}
runs=${BENCH_RUNS:-7}
work=$data/work
# shellcheck disable=SC2034  # used by the scripts that source this one
read -r -a core_modes <<<"${BENCH_CORES:-all one}"
# shellcheck disable=SC2034
read -r -a places <<<"${BENCH_PLACES:-disk tmpfs}"
# The inputs and outputs of the runs on tmpfs, removed when the script ends.
shm=/dev/shm/parvex-bench.$$
trap 'rm -rf "$shm"' EXIT
if ! compgen -G "$corpus/*.pgn" >/dev/null; then
  echo "no .pgn files in $corpus; set BENCH_CORPUS" >&2
  exit 1
fi
mkdir -p "$data"

if [[ -z ${PARVEX:-} ]]; then
  build=$data/build portable=OFF
  [[ ${BENCH_PORTABLE:-0} == 1 ]] && build=$data/build-portable portable=ON
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DPARVEX_PORTABLE_BLOCKS=$portable >/dev/null
  cmake --build "$build" --target parvex -j "$(nproc)" >/dev/null
  PARVEX=$build/parvex
fi
# The tools run in the work directory, so a relative path is made absolute.
PARVEX=$(cd "$(dirname "$PARVEX")" && pwd)/$(basename "$PARVEX")

# The floor: the least of the work of an action (see bench/floor.cc).
floor=$data/floor
if [[ ! -x $floor || $repo/bench/floor.cc -nt $floor ]]; then
  "${CXX:-c++}" -O2 -std=c++17 -o "$floor" "$repo/bench/floor.cc"
fi

# Sets `work` (the directory the tools run in) and `inputs` (where the
# inputs of the place are copied) for the place: disk or tmpfs.
set_place() {  # place
  case $1 in
    disk) work=$data/work inputs=$data ;;
    tmpfs) work=$shm/work inputs=$shm && mkdir -p "$shm" ;;
    *) echo "unknown place $1 (disk or tmpfs)" >&2; exit 1 ;;
  esac
}

# Prints the path of `file` in the place's inputs, copied there when it is elsewhere.
place_input() {  # file
  local to
  to=$inputs/$(basename "$1")
  [[ $(realpath "$1") == "$(realpath -m "$to")" ]] || cp "$1" "$to"
  echo "$to"
}

# Sets `fo` to the floor's options for input of `style`: for LF input a CR
# before every LF.
# shellcheck disable=SC2034
floor_options() {  # style
  fo=()
  [[ $1 == crlf ]] || fo=(--cr)
}

# Makes `file` (kept from an earlier run when it is large enough): the corpus
# files one after another with the line ends of `style`, repeated until the
# file holds at least `bytes` bytes.
make_repeated() {  # style (lf or crlf) file bytes
  local style=$1 file=$2 bytes=$3 f
  [[ -s $file && $(stat -L -c %s "$file") -ge $bytes ]] && return
  # An input linked from another clone is that clone's: never rewritten here.
  if [[ -L $file ]]; then
    echo "$file links to a file of fewer than $bytes bytes; not rewritten" >&2
    exit 1
  fi
  for f in "$corpus"/*.pgn; do
    if [[ $style == lf ]]; then sed 's/\r$//' "$f"; else sed 's/\r$//; s/$/\r/' "$f"; fi
  done >"$file.unit"
  : >"$file"
  while (($(stat -L -c %s "$file") < bytes)); do cat "$file.unit" >>"$file"; done
  rm -f "$file.unit"
}

# Reads the files into the page cache, as every tool finds its input there,
# and has the kernel write everything that waits for the disk before the
# timed runs begin: inputs just made or copied would otherwise be written
# back some 30 seconds later, in the middle of whichever tool's run. The
# files are read again before each timed run (time_once), as some machines
# (virtual ones among them) drop cached pages now and then even with memory
# to spare, and a run that finds a part of its input on the disk is slower.
settled=()
settle_inputs() {  # file...
  mapfile -t settled < <(realpath "$@")
  cat "${settled[@]}" >/dev/null
  sync
}

# Runs the command once in $work with its standard input from `input`, after
# the shell text `clean` and followed by the shell text `check` (both run in
# $work, where the command's console output is left in console.out); prints
# "seconds peak-KiB user-seconds system-seconds". A failed run or check ends
# the benchmark.
time_once() {  # input clean check command...
  local input=$1 clean=$2 check=$3 status=0 start end
  shift 3
  mkdir -p "$work"
  (cd "$work" && eval "$clean")
  ((${#settled[@]} == 0)) || cat "${settled[@]}" >/dev/null
  # Nothing left waiting for the disk: the kernel slows a writer once much
  # is, and that of the run before would be charged to this one.
  sync
  # The wall time to the microsecond (time's own has hundredths only).
  (
    cd "$work"
    start=$EPOCHREALTIME status=0
    /usr/bin/time -f "%M %U %S" -o "$data/time.out" "$@" <"$input" >console.out 2>&1 || status=$?
    echo "$start $EPOCHREALTIME" >"$data/wall.out"
    exit "$status"
  ) || status=$?
  read -r start end <"$data/wall.out"
  if ((status != 0)) || ! (cd "$work" && eval "$check"); then
    echo "failed (exit status $status): $*" >&2
    tail -8 "$work/console.out" >&2
    return 1
  fi
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }') $(tail -1 "$data/time.out")"
}

# The faster of two results of time_once (the first may be empty).
faster() {  # best new
  if [[ -z $1 ]] || awk -v a="${2%% *}" -v b="${1%% *}" 'BEGIN { exit !(a < b) }'; then
    echo "$2"
  else
    echo "$1"
  fi
}

# Runs the command `runs` times (see time_once); prints the fastest result.
best_of() {  # input clean check command...
  local best="" line i
  for ((i = 0; i < runs; ++i)); do
    line=$(time_once "$@") || exit 1
    best=$(faster "$best" "$line")
  done
  echo "$best"
}

ratio() {  # a b
  awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

# Sets `pin` to the prefix of every timed command for the core mode (all or
# one): the tools of one line of the table run on the same cores.
# shellcheck disable=SC2034
set_pin() {  # mode
  case $1 in
    all) pin=() ;;
    one) pin=(taskset -c "${BENCH_CPU:-0}") ;;
    *) echo "unknown core mode $1 (all or one)" >&2; exit 1 ;;
  esac
}

# The head of the table that `report` prints lines of.
report_head() {
  printf '%-5s %-5s %-4s %-24s %7s %-14s %7s %6s %6s %-7s %8s\n' place style core action parvex \
    "(user +system)" other ratio target verdict "peak MiB"
}

# One line of the table: place, style, core mode, what is compared, the
# results of parvex and of the other tool (see time_once), and the target
# ratio ("" for none), which the ratio meets or misses.
report() {  # place style cores action parvex-result other-result target
  local pt pm pu ps ct r verdict=""
  read -r pt pm pu ps <<<"$5"
  read -r ct _ <<<"$6"
  r=$(ratio "$pt" "$ct")
  if [[ -n $7 ]]; then
    verdict=misses
    awk -v r="$r" -v t="$7" 'BEGIN { exit !(r <= t) }' && verdict=meets
  fi
  printf '%-5s %-5s %-4s %-24s %7.3f (%4.2f +%5.2f) %7.3f %6s %6s %-7s %8d\n' "$1" "$2" "$3" "$4" \
    "$pt" "$pu" "$ps" "$ct" "$r" "$7" "$verdict" $((pm >> 10))
}

# Makes `file` (kept from an earlier run when it is large enough): text shaped
# like a monthly export of a big game server, at least `bytes` bytes, made by
# bench/export.cc from the corpus games. The same size gives the same text, and
# a smaller file holds the first games of a larger one.
make_export() {  # file bytes
  local tool=$data/export
  if [[ ! -x $tool || $repo/bench/export.cc -nt $tool ]]; then
    "${CXX:-c++}" -O2 -std=c++17 -o "$tool" "$repo/bench/export.cc"
  fi
  [[ -s $1 && $(stat -L -c %s "$1") -ge $2 && $1 -nt $tool ]] && return
  "$tool" "$2" "$1" "$corpus"/*.pgn
}

# Prints the name of `text` packed as `kind` (zst gz bz2 xz zip), made beside
# it by the usual tool of the kind when it is missing or older than the text:
# zst by the parallel zstd compressor (skippable frames giving each frame's
# size), gz by pigz, xz by xz on every core (blocks), zip by zip (deflated).
make_packed() {  # text kind
  local text=$1 packed=$1.$2 cores
  cores=$(nproc)
  if [[ ! -s $packed || $packed -ot $text ]]; then
    rm -f "$packed"
    case $2 in
      zst) pzstd -q -p "$cores" -c "$text" >"$packed.part" ;;
      gz) pigz -p "$cores" -c "$text" >"$packed.part" ;;
      bz2) bzip2 -c "$text" >"$packed.part" ;;
      xz) xz -T "$cores" -c "$text" >"$packed.part" ;;
      zip) (cd "$(dirname "$text")" && rm -f "$packed.part" && zip -q -j "$packed.part" "$(basename "$text")") ;;
      *) echo "unknown kind $2 (zst gz bz2 xz zip)" >&2; exit 1 ;;
    esac
    mv "$packed.part" "$packed"
  fi
  echo "$packed"
}
