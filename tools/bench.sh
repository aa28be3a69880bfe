#!/usr/bin/env bash
# Builds and runs every benchmark under Wine:  tools/bench.sh [name-pattern]
set -u
source "$(dirname "$0")/common.sh"
export BUILD_DIR
"$REPO/tools/build.sh" || exit 1
pattern=${1:-}
"$REPO/tools/wine-session.sh" bash -c '
  status=0
  for exe in "$BUILD_DIR"/bench_*.exe; do
    [ -e "$exe" ] || continue
    case "$(basename "$exe")" in *"$1"*) ;; *) continue ;; esac
    echo "== $(basename "$exe" .exe)"
    "$2/tools/wine-run.sh" "$exe" || status=1
  done
  exit $status' _ "$pattern" "$REPO"
