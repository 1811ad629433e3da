#!/usr/bin/env bash
# Instruction counts under callgrind: unlike times, they do not move with the machine's load.
#   1. the transfer: instructions per frame on the connection worker thread and on the GUI thread
#      (the difference between a 48 KiB and a 16 KiB transfer, so that set-up cancels out)
#   2. start-up (offscreen, user level 0): the application object, the splash and main window, each
#      page's constructor and InitPage, and the event loop up to the first painted frame
# Needs valgrind (tools/setup.sh installs it) and a build (build/).
set -euo pipefail
cd "$(dirname "$0")/.."
b=$PWD/build/bench
if ! command -v valgrind >/dev/null || ! command -v callgrind_annotate >/dev/null; then
  echo "instructions: valgrind is not installed (tools/setup.sh installs it)"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Inclusive instructions of the first function whose name starts with $2 in annotate output $1.
ir() {
  awk -v f="$2" '{ line = $0; sub(/^ *[0-9,]+ \([ 0-9.]+%\) +/, "", line); sub(/^[^:]*:/, "", line) }
                 index(line, f) == 1 { gsub(",", "", $1); print $1; exit }' "$1"
}
mega() { awk -v n="${1:-0}" 'BEGIN { printf "%8.1f M", n / 1e6 }'; }

# --- 1. transfer -----------------------------------------------------------------------------------
transfer_threads() {
  local kib=$1 dir=$work/transfer$1
  mkdir -p "$dir"
  (cd "$dir" && valgrind --tool=callgrind --separate-threads=yes "$b/bench_transfer" --kib "$kib" --delayed-kib 0 >/dev/null 2>&1)
  local worker=0 gui=0
  for f in "$dir"/callgrind.out.*-*; do
    local total
    total=$(awk '/^(summary|totals):/ { print $2; exit }' "$f")
    if grep -q "Dispatch20::GetResolve" "$f"; then worker=$total; fi
    case "$f" in *-01) gui=$total ;; esac
  done
  echo "$worker $gui"
}
read -r w16 g16 < <(transfer_threads 16)
read -r w48 g48 < <(transfer_threads 48)
frames=4096
echo "transfer, new adapter, raw frames (48 KiB minus 16 KiB: $frames frames)"
awk -v w="$((w48 - w16))" -v g="$((g48 - g16))" -v n=$frames \
  'BEGIN { printf "  worker thread %8.0f instructions per frame\n  GUI thread    %8.0f instructions per frame (taking each record and progress step queued, as the page would)\n", w / n, g / n }'

# --- 2. start-up ---------------------------------------------------------------------------------
printf '[app]\nuser_level=0\n' > "$work/torvane.ini"
(cd "$work" && TORVANE_INI="$work/torvane.ini" QT_QPA_PLATFORM=offscreen TORVANE_BENCH_ORIGIN_NS=0 \
  valgrind --tool=callgrind --callgrind-out-file="$work/startup.out" "$b/bench_startup" --child >/dev/null 2>&1)
callgrind_annotate --inclusive=yes --threshold=100 "$work/startup.out" > "$work/startup.txt" 2>/dev/null
echo "start-up, offscreen, user level 0 (instructions, inclusive)"
line() { printf "  %-34s %s\n" "$1" "$(mega "$(ir "$work/startup.txt" "$2")")"; }
line "libraries (dynamic loader)" "_dl_start"
line "application object" "QApplication::QApplication("
line "splash and main window" "StartupSequence::StartupSequence()"
line "  splash" "LogoDialog::LogoDialog("
line "  main window" "MainWindow::MainWindow("
line "    main window form" "Ui_MainWindow::setupUi("
line "    page stack and pages" "AnimationContent::Init()"
for page in BasicSettingWidget BikeAssistanceWidget RidingFeelingWidget UpdateWidget ServiceWidget ParametersWidget; do
  line "      $page" "$page::$page("
done
line "    InitPage of every page" "AnimationContent::InitPages()"
for page in BasicSettingWidget BikeAssistanceWidget RidingFeelingWidget UpdateWidget ServiceWidget; do
  line "      $page" "$page::InitPage()"
done
line "    adapter facade" "Dongle::Dongle("
line "event loop up to the painted frame" "QApplication::exec()"
