# Sourced by ./run.sh: which sample terminal a client takes, held for as long
# as the client runs (the descriptors stay open in the shell that sourced
# this; the client is started without them, see without_locks), and whether a
# start may begin at all (a start refused leaves nothing behind).
#   MSG_PORT, FILE_PORT  korzgw's message and file ports
#   CONTROL_PORT  korzgw's control port
#   USERS         korzgw's answer to "users" ("OK dealer1=KORZT011 ...")
#   GIVEN_DIR     the data folder given with --data-dir (empty: none)
#   DATA_DIR      the first client's data folder
#
# A terminal is held by a lock of this machine's user and korzgw, whatever
# data folder its client keeps: two clients started at the same moment, with
# nobody logged in yet, never take the same terminal (korzgw would end the
# second one's logon, which said only "FIX 無法連線：非法 IP"). A data folder
# is held by a lock of its own, so two clients never share one.

# Somebody is logged in on the terminal at korzgw.
terminal_logged_in() { [[ " $USERS " == *"=${1}1 "* ]]; }
# Holds the terminal on descriptor 9; false when another client holds it.
hold_terminal() {
  exec 9>>"/tmp/korzgw-terminal-$UID-$CONTROL_PORT-$1.lock"
  flock -n 9 || { exec 9>&-; return 1; }
}
# The folders this start made, outermost first: a start refused before its
# client runs takes them away again (unmake_dirs), so it leaves nothing
# behind.
MADE_DIRS=()
# mkdir -p that remembers each folder it made.
make_dir() {
  local d="$1" missing=()
  while [ ! -e "$d" ]; do
    missing=("$d" "${missing[@]}")
    d="$(dirname "$d")"
  done
  mkdir -p "$1" && MADE_DIRS+=("${missing[@]}")
}
# Takes away what this start made in its folders: the data folder's lock
# (closed first) and the folders, innermost first, each only while empty.
unmake_dirs() {
  local i
  exec 7>&-
  for ((i = ${#MADE_DIRS[@]} - 1; i >= 0; i--)); do
    rm -f "${MADE_DIRS[i]}/.another-client.lock"
    rmdir "${MADE_DIRS[i]}" 2>/dev/null || true
  done
  MADE_DIRS=()
}
# Holds a data folder (made when missing) on descriptor 7; false when another
# client holds it, or a running client keeps it (its ini file is not
# rewritten then).
hold_data_dir() {
  data_dir_in_use "$1" && return 1
  make_dir "$1"
  exec 7>>"$1/.another-client.lock"
  flock -n 7 || { exec 7>&-; return 1; }
}
data_dir_of() { if [ -n "$GIVEN_DIR" ]; then echo "$GIVEN_DIR"; else echo "$DATA_DIR-$1"; fi; }

# Takes away the folders this start made, with what it wrote into them: a
# start refused after it made its folders (korzgw did not start) leaves
# nothing behind. A folder that was there before keeps its own files.
discard_made_dirs() {
  exec 7>&-
  [ "${#MADE_DIRS[@]}" -eq 0 ] || rm -rf -- "${MADE_DIRS[0]}"
  MADE_DIRS=()
}

# A running client keeps its data folder (KORZClient.lock in it, held by the
# client itself for its whole run): true when one keeps this folder.
data_dir_in_use() {
  local lock="$1/KORZClient.lock"
  [ -f "$lock" ] && [ ! -L "$lock" ] || return 1
  ! flock -n -s "$lock" true 2>/dev/null
}
# Something listens on this port of 127.0.0.1.
port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
# Says how a second dealer runs beside a ./run.sh that runs already.
advise_another_client() {
  echo "For a second dealer beside it: ./run.sh --another-client (a data folder and a terminal" >&2
  echo "of its own, on that korzgw); otherwise end the running KORZClient first (檔案 > 結束)." >&2
}

# For the first ./run.sh, before it makes anything: false, saying why and
# what to do, when a running client keeps its data folder (DATA_DIR) or
# korzgw's ports are taken, most likely by another ./run.sh's korzgw. A
# korzgw of its own on the same ports would end at once ("Address already in
# use"), and another terminal in the same folder would be refused by the
# client.
first_start_free() {
  local p
  if data_dir_in_use "$DATA_DIR"; then
    echo "The data folder $DATA_DIR is in use by a running KORZClient (process" \
      "$(head -n 1 "$DATA_DIR/KORZClient.lock" 2>/dev/null || echo "?"))." >&2
    advise_another_client
    return 1
  fi
  for p in "$MSG_PORT" "$FILE_PORT" "$CONTROL_PORT"; do
    if port_in_use "$p"; then
      echo "Port $p of 127.0.0.1 is in use, by the korzgw of another ./run.sh most likely." >&2
      advise_another_client
      echo "For a korzgw of this one's own, give it other KORZGW_PORT, KORZGW_FILE_PORT and" >&2
      echo "KORZGW_CONTROL_PORT." >&2
      return 1
    fi
  done
}

# For the first ./run.sh: TERMINAL := KORZ_TERMINAL or KORZT01, held. Says
# why and fails when another client holds it: a client of the korzgw on that
# control port runs, beside which a second dealer starts with
# --another-client (another terminal would meet that korzgw's ports).
take_first_terminal() {
  TERMINAL="${KORZ_TERMINAL:-KORZT01}"
  if ! hold_terminal "$TERMINAL"; then
    echo "Terminal $TERMINAL is held by a running client of the korzgw on control port" \
      "$CONTROL_PORT." >&2
    advise_another_client
    return 1
  fi
}

# For ./run.sh --another-client: TERMINAL := KORZ_TERMINAL or the first of
# KORZT02 and KORZT03 that is free, held with its data folder (GIVEN_DIR, else
# DATA_DIR-TERMINAL). A terminal is free when nobody is logged in on it and
# no other client of ./run.sh on this korzgw holds it. Says why and fails
# when none is.
take_another_terminal() {
  local t
  if [ -n "$GIVEN_DIR" ] && ! hold_data_dir "$GIVEN_DIR"; then
    echo "The data folder $GIVEN_DIR is in use by another client (started with" >&2
    echo "./run.sh --another-client, or a KORZClient that keeps it); give this one another" >&2
    echo "--data-dir." >&2
    return 1
  fi
  if [ -n "${KORZ_TERMINAL:-}" ]; then
    TERMINAL="$KORZ_TERMINAL"
    if terminal_logged_in "$TERMINAL" || ! hold_terminal "$TERMINAL" ||
      { [ -z "$GIVEN_DIR" ] && ! hold_data_dir "$(data_dir_of "$TERMINAL")"; }; then
      echo "Terminal $TERMINAL is in use (korzgw: ${USERS#OK }; or another client of it holds" >&2
      echo "the terminal); choose another KORZ_TERMINAL." >&2
      return 1
    fi
    return 0
  fi
  for t in KORZT02 KORZT03; do
    terminal_logged_in "$t" && continue
    hold_terminal "$t" || continue
    if [ -n "$GIVEN_DIR" ] || hold_data_dir "$(data_dir_of "$t")"; then
      TERMINAL="$t"
      return 0
    fi
    exec 9>&-
  done
  echo "Every sample terminal is in use (korzgw: ${USERS#OK }; or other clients of it hold them)." >&2
  return 1
}
# Runs a command without this shell's locks (7 the data folder, 8 the korzgw's
# clients, 9 the terminal): the shell holds them while the command runs, and
# what the command starts to outlive it (the spreadsheet a dealer opened an
# export with) must not hold them on after it.
without_locks() { "$@" 7>&- 8>&- 9>&-; }
# The same for a command started in the background (a function call with &):
# the shell around it becomes the command, so that its process id ($!) is the
# command's own and a signal to it reaches the command, not a shell that
# would end and leave the command running.
exec_without_locks() { exec "$@" 7>&- 8>&- 9>&-; }
