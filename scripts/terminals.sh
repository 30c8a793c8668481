# Sourced by ./run.sh: which sample terminal a client takes, held for as long
# as the client runs (the descriptors stay open in the shell that sourced
# this; the client is started without them, see without_locks).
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
# client holds it.
hold_data_dir() {
  make_dir "$1"
  exec 7>>"$1/.another-client.lock"
  flock -n 7 || { exec 7>&-; return 1; }
}
data_dir_of() { if [ -n "$GIVEN_DIR" ]; then echo "$GIVEN_DIR"; else echo "$DATA_DIR-$1"; fi; }

# For the first ./run.sh: TERMINAL := KORZ_TERMINAL or KORZT01, held. Says
# why and fails when another client holds it.
take_first_terminal() {
  TERMINAL="${KORZ_TERMINAL:-KORZT01}"
  if ! hold_terminal "$TERMINAL"; then
    echo "Terminal $TERMINAL is held by another client of the korzgw on control port $CONTROL_PORT;" >&2
    echo "choose another KORZ_TERMINAL." >&2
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
    echo "The data folder $GIVEN_DIR is in use by another client started with" >&2
    echo "./run.sh --another-client; give this one another --data-dir." >&2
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
