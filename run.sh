#!/usr/bin/env bash
# Installs what is missing, builds, starts the test gateway korzgw with its
# sample data on 127.0.0.1, prepares the client's data folder so that its FIX
# settings point at korzgw, and starts the client. korzgw stops when the last
# client on it has ended: this one and those started with --another-client.
#   KORZ_HOME or --data-dir DIR   the client's data folder
#                                 (default ~/.local/share/KORZClient)
#   KORZ_TERMINAL                 the seven-character terminal ID of the sample
#                                 terminals (KORZT01 default, KORZT02, KORZT03)
#   KORZGW_PORT, KORZGW_FILE_PORT korzgw's ports (default 21188, 21288)
#   KORZGW_CONTROL_PORT           korzgw's control socket (default 21388), for
#                                 build/bin/korzgw-ctl PORT COMMAND...
#   KORZGW_FRA_AUTO               the firm that answers every FRA inquiry sent
#                                 to it, and after how many seconds (default
#                                 0002:5; "off": none)
#   KORZGW_IRS_AUTO               the same for the IRS inquiries (default
#                                 0002:5; "off": none)
#   KORZGW_FOR_AUTO               the same for the bond forward inquiries
#                                 (default 0002:5; "off": none)
#   KORZGW_OPT_AUTO               the same for the bond option inquiries, in
#                                 volatilities 18/20 or their premiums
#                                 (default 0002:5; "off": none)
#   --another-client              starts only a client, for a second dealer
#                                 beside a running ./run.sh: it uses the running
#                                 korzgw (its ports as above), never starts or
#                                 stops it, takes the next free sample terminal
#                                 (KORZT02, then KORZT03; KORZ_TERMINAL chooses)
#                                 and its own data folder (default: the data
#                                 folder's name + "-" + the terminal), whose ini
#                                 file gets [COMMON] SingleInstance=False. Every
#                                 client holds its terminal while it runs, by a
#                                 lock per user and control port in /tmp
#                                 (scripts/terminals.sh).
set -euo pipefail
cd "$(dirname "$0")"
ROOT="$PWD"
./scripts/packages.sh
# Only what runs here; quiet when nothing changed.
./scripts/build.sh --quiet --target KORZClient korzgw korzgw-ctl
BIN="$ROOT/${KORZ_BUILD_DIR:-build}/bin"

DATA_DIR="${KORZ_HOME:-$HOME/.local/share/KORZClient}"
CLIENT_ARGS=()
GIVEN_DIR=""
ANOTHER=0
while [ $# -gt 0 ]; do
  case "$1" in
    --another-client) ANOTHER=1; shift; continue ;;
    --data-dir) GIVEN_DIR="${2:-}"; CLIENT_ARGS+=("$1" "${2:-}"); shift 2 || shift; continue ;;
    --data-dir=*) GIVEN_DIR="${1#--data-dir=}" ;;
  esac
  CLIENT_ARGS+=("$1")
  shift
done

MSG_PORT="${KORZGW_PORT:-21188}"
FILE_PORT="${KORZGW_FILE_PORT:-21288}"
CONTROL_PORT="${KORZGW_CONTROL_PORT:-21388}"
# Every client started with --another-client holds this lock shared for as
# long as it runs; the first ./run.sh stops its korzgw only once it can take
# it alone.
CLIENTS_LOCK="/tmp/korzgw-clients-$(id -u)-$CONTROL_PORT.lock"
# The first client's data folder, for the others' folders beside it.
FIRST_DIR_FILE="/tmp/korzgw-clients-$(id -u)-$CONTROL_PORT.folder"

# The terminal each client takes, held while it runs (KORZ_TERMINAL).
# shellcheck source=scripts/terminals.sh
. "$ROOT/scripts/terminals.sh"

if [ "$ANOTHER" = 1 ]; then
  # Taken before anything is asked of korzgw: a first ./run.sh that is
  # stopping its korzgw holds the lock alone.
  exec 8>>"$CLIENTS_LOCK"
  if ! flock -s -n 8; then
    echo "The korzgw on control port $CONTROL_PORT is stopping: its first ./run.sh has ended." >&2
    echo "Start korzgw and a client again with ./run.sh, then this one." >&2
    exit 1
  fi
  # The running korzgw: its control port must answer; its users tell which
  # terminals are taken.
  set +e
  USERS="$("$BIN/korzgw-ctl" "$CONTROL_PORT" users 2>/dev/null)"
  CTL=$?
  set -e
  if [ "$CTL" = 2 ]; then
    echo "No korzgw answers on 127.0.0.1, control port $CONTROL_PORT: start one with ./run.sh" >&2
    echo "first; give this client the same KORZGW_PORT, KORZGW_FILE_PORT and" >&2
    echo "KORZGW_CONTROL_PORT as that one if it was given any." >&2
    exit 1
  fi
  if [ -z "$GIVEN_DIR" ] && [ -O "$FIRST_DIR_FILE" ]; then
    FIRST_DIR="$(head -n 1 "$FIRST_DIR_FILE")"
    [ -z "$FIRST_DIR" ] || DATA_DIR="$FIRST_DIR"
  fi
  take_another_terminal || { unmake_dirs; exit 1; }
  DATA_DIR="$(data_dir_of "$TERMINAL")"
  [ -n "$GIVEN_DIR" ] || CLIENT_ARGS=(--data-dir "$DATA_DIR" "${CLIENT_ARGS[@]}")
  # Refused from here on before its client runs, the start takes away the
  # folders it made, with what it wrote into them.
  trap 'discard_made_dirs' EXIT
  make_dir "$DATA_DIR"
  DATA_DIR="$(cd "$DATA_DIR" && pwd)"
  # A data folder without session files starts its terminal's day afresh at
  # korzgw too, as the two are kept together.
  if ! compgen -G "$DATA_DIR/Log/FIX_${TERMINAL}1_*" >/dev/null; then
    "$BIN/korzgw-ctl" "$CONTROL_PORT" reset "${TERMINAL}1" >/dev/null
  fi
else
  if [ -n "$GIVEN_DIR" ]; then
    DATA_DIR="$GIVEN_DIR"
  else
    CLIENT_ARGS=(--data-dir "$DATA_DIR" "${CLIENT_ARGS[@]}")
  fi
  # The client runs once per user (unless its ini file says
  # SingleInstance=False): one running already, on any display, would refuse
  # this one with "僅限執行一次！", so nothing is started.
  single_instance() {
    local value
    value="$(LC_ALL=C awk '
      { sub(/\r$/, ""); s = $0 }
      s ~ /^[ \t]*\[/ { section = tolower(s); gsub(/[ \t]/, "", section); next }
      section == "[common]" && tolower(s) ~ /^[ \t]*singleinstance[ \t]*=/ {
        sub(/^[^=]*=[ \t]*/, "", s); sub(/[ \t]*$/, "", s); print tolower(s); exit
      }' "$DATA_DIR/KORZClient.ini" 2>/dev/null)"
    [ "$value" != false ]
  }
  # The running instance's lock names its process on its first line.
  running_client() {
    local f pid
    for f in "${XDG_CONFIG_HOME:-$HOME/.config}"/KORZClient/instance-*.lock; do
      [ -f "$f" ] || continue
      pid="$(head -n 1 "$f" 2>/dev/null || true)"
      [[ "$pid" =~ ^[0-9]+$ ]] || continue
      if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = KORZClient ]; then
        echo "$pid"
        return 0
      fi
    done
    return 1
  }
  if single_instance && PID="$(running_client)"; then
    echo "KORZClient already runs for this user (process $PID, on this or another display)." >&2
    echo "It runs once per user: a second one would stop at \"僅限執行一次！\", so nothing was" >&2
    echo "started." >&2
    echo "  - for a second dealer beside the running ./run.sh: ./run.sh --another-client" >&2
    echo "  - otherwise end that KORZClient first (檔案 > 結束), then ./run.sh again." >&2
    exit 1
  fi
  # A running client in this folder, or korzgw's ports taken: nothing is made.
  first_start_free || exit 1
  take_first_terminal || exit 1
  # Made only now: a start refused above leaves no folder behind, and one
  # refused from here on before its client runs (korzgw did not start)
  # takes away the folders it made, with what it wrote into them.
  trap 'discard_made_dirs' EXIT
  make_dir "$DATA_DIR/korzgw"
  DATA_DIR="$(cd "$DATA_DIR" && pwd)"
fi

# The record-layout profile is delivered beside the program; the FIX section
# of the program's ini file (CR LF, other sections kept) names the local korzgw.
# Its keys are the client's (README); the login writes BasePath and Profile itself.
cp "$ROOT/data/ziravor.ini" "$BIN/ziravor.ini"
INI="$DATA_DIR/KORZClient.ini"
FIX_SECTION="msgSenderID=${TERMINAL}1
msgHost=127.0.0.1
msgPort=$MSG_PORT
fileSenderID=${TERMINAL}3
FileHost=127.0.0.1
FilePort=$FILE_PORT
HeartBeat=6"
touch "$INI"
LC_ALL=C awk -v fix="$FIX_SECTION" '
  BEGIN { skip = 0 }
  { sub(/\r$/, "") }
  /^\[/ { skip = (tolower($0) == "[fix]") }
  !skip && $0 != "" { printf "%s\r\n", $0 }
  END {
    printf "[FIX]\r\n"
    n = split(fix, keys, "\n")
    for (i = 1; i <= n; i++) printf "%s\r\n", keys[i]
  }' "$INI" > "$INI.new"
mv "$INI.new" "$INI"
# A folder that never logged in offers the sample firms in the login window.
./scripts/sample-firms.sh "$DATA_DIR" "$INI"
# The quote load generator (KORZ_TEST_MENU=1, 測試 > 自動報價) reads Test.ini
# in the data folder: the sample's lists in Big5 with CR LF, unless the folder
# has its own.
if ! find "$DATA_DIR" -maxdepth 1 -iname test.ini | grep -q .; then
  iconv -f UTF-8 -t CP950 "$ROOT/data/Test.ini" | sed 's/$/\r/' > "$DATA_DIR/Test.ini"
fi

STATUS=0
run_client() {
  # What the start made is the client's from now on.
  MADE_DIRS=()
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    # xvfb-run picks a free display; the client's shell says which.
    without_locks xvfb-run -a -s "-screen 0 1600x1000x24" sh -c \
      'echo "KORZClient runs on the virtual display $DISPLAY (Xvfb; no display was set)"; exec "$@"' \
      sh "$BIN/KORZClient" "${CLIENT_ARGS[@]}" || STATUS=$?
  else
    echo "KORZClient runs on display ${DISPLAY:-$WAYLAND_DISPLAY}"
    without_locks "$BIN/KORZClient" "${CLIENT_ARGS[@]}" || STATUS=$?
  fi
}

if [ "$ANOTHER" = 1 ]; then
  # This client's ini alone lets it run beside the first one.
  LC_ALL=C awk '
    { line[NR] = $0; sub(/\r$/, "", line[NR]); s = line[NR] }
    s ~ /^[ \t]*\[/ { section = tolower(s); gsub(/[ \t]/, "", section) }
    section == "[common]" && s ~ /^[ \t]*\[/ && !header { header = NR }
    section == "[common]" && tolower(s) ~ /^[ \t]*singleinstance[ \t]*=/ { skip[NR] = 1 }
    END {
      for (i = 1; i <= NR; ++i) {
        if (!skip[i]) printf "%s\r\n", line[i]
        if (i == header) printf "SingleInstance=False\r\n"
      }
      if (!header) printf "[COMMON]\r\nSingleInstance=False\r\n"
    }' "$INI" > "$INI.new"
  mv "$INI.new" "$INI"
  echo "Another client beside korzgw on ports $MSG_PORT/$FILE_PORT (control $CONTROL_PORT)"
  echo "Client data folder: $DATA_DIR, terminal ${TERMINAL}1/${TERMINAL}3"
  run_client
  exit "$STATUS"
fi

# korzgw's session store (the day's FIX sequence numbers) and stored profiles
# live in the data folder: they match the client's own session files there,
# fresh together and kept together.
GW_DIR="$DATA_DIR/korzgw"
: > "$GW_DIR/ready"
# korzgw takes "off" as these do.
AUTO_ARGS=(--fra-auto "${KORZGW_FRA_AUTO:-0002:5}" --irs-auto "${KORZGW_IRS_AUTO:-0002:5}"
  --for-auto "${KORZGW_FOR_AUTO:-0002:5}" --opt-auto "${KORZGW_OPT_AUTO:-0002:5}")
exec_without_locks "$BIN/korzgw" --data "$ROOT/data" --host 127.0.0.1 --port "$MSG_PORT" \
  --file-port "$FILE_PORT" --control-port "$CONTROL_PORT" --store "$GW_DIR/store" \
  --log "$GW_DIR/korzgw.log" "${AUTO_ARGS[@]}" < /dev/null > "$GW_DIR/ready" 2>&1 &
GW_PID=$!
WAITER=""
stop_gateway() {
  [ -z "$WAITER" ] || kill "$WAITER" 2>/dev/null || true
  rm -f "$FIRST_DIR_FILE"
  if kill -0 "$GW_PID" 2>/dev/null; then
    kill -TERM "$GW_PID" 2>/dev/null || true
    wait "$GW_PID" 2>/dev/null || true
  fi
  # A start whose client never ran leaves nothing it made.
  discard_made_dirs
}
trap stop_gateway EXIT
trap 'exit 130' INT TERM HUP

for _ in $(seq 1 100); do
  grep -q '^korzgw ready' "$GW_DIR/ready" && break
  if ! kill -0 "$GW_PID" 2>/dev/null; then
    echo "korzgw did not start:" >&2
    cat "$GW_DIR/ready" "$GW_DIR/korzgw.log" >&2 2>/dev/null || true
    exit 1
  fi
  sleep 0.1
done
if ! grep -q '^korzgw ready' "$GW_DIR/ready"; then
  echo "korzgw did not get ready; see $GW_DIR/korzgw.log" >&2
  exit 1
fi
echo "$(grep '^korzgw ready' "$GW_DIR/ready") (log $GW_DIR/korzgw.log)"
echo "korzgw commands: build/bin/korzgw-ctl $CONTROL_PORT COMMAND... (e.g. users, hold U01)"
echo "Client data folder: $DATA_DIR, terminal ${TERMINAL}1/${TERMINAL}3"
# Written whole under another name and moved, so a reader never sees half of
# it and a link put in its place is replaced, not followed.
FIRST_DIR_TMP="$(mktemp "$FIRST_DIR_FILE.XXXXXX")"
printf '%s\n' "$DATA_DIR" > "$FIRST_DIR_TMP"
mv -f "$FIRST_DIR_TMP" "$FIRST_DIR_FILE"
run_client
# Its terminal is free again.
exec 9>&-
# The clients started with --another-client trade on this korzgw: it stops
# once the last of them has ended.
exec 8>>"$CLIENTS_LOCK"
if ! flock -x -n 8; then
  echo "KORZClient has ended; korzgw keeps running for the clients started with"
  echo "./run.sh --another-client and stops when the last of them has ended"
  echo "(Ctrl+C stops it now, and they lose their connection)."
  # In the background, so that a signal ends the wait at once.
  flock -x 8 &
  WAITER=$!
  wait "$WAITER"
  WAITER=""
fi
exit "$STATUS"
