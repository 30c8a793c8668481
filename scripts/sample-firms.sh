#!/usr/bin/env bash
# Offers the sample market's dealer firms (data/gateway/firms.csv) in a
# client data folder that never logged in:
#   - the dealer list SystemData/plixBrokerList, as a login writes it from the
#     login table (code, name in 16 Big5 bytes, markets; CR LF), unless the
#     folder has one (in any letter case);
#   - the first firm as the login window's dealer (COMMON "Broker ID" of the
#     program's ini file), unless a dealer was ever chosen.
# usage: scripts/sample-firms.sh DATA_DIR [INI_FILE]   (INI_FILE default
#        DATA_DIR/KORZClient.ini)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
DATA_DIR="${1:?usage: sample-firms.sh DATA_DIR [INI_FILE]}"
INI="${2:-$DATA_DIR/KORZClient.ini}"
FIRMS="$ROOT/data/gateway/firms.csv"
SYS="$DATA_DIR/SystemData"

# code<TAB>name<TAB>markets, Big5, one firm a line.
firms() {
  iconv -f UTF-8 -t CP950 "$FIRMS" | LC_ALL=C awk -F, '
    { sub(/\r$/, "") }
    /^#/ || $1 == "firm" || NF < 5 { next }
    { printf "%s\t%s\t%s\n", $1, $2, $5 }'
}

mkdir -p "$SYS"
if ! find "$SYS" -maxdepth 1 -iname plixbrokerlist | grep -q .; then
  # The name cut to whole Big5 characters and padded to 16 bytes.
  firms | LC_ALL=C awk -F'\t' '
    function fit(s, w,   n, step, c) {
      n = 0
      while (n < length(s)) {
        c = substr(s, n + 1, 1)
        step = (c >= "\201" && c <= "\376" && n + 1 < length(s)) ? 2 : 1
        if (n + step > w) break
        n += step
      }
      s = substr(s, 1, n)
      while (length(s) < w) s = s " "
      return s
    }
    { printf "%s%s%s\r\n", $1, fit($2, 16), $3 }' > "$SYS/plixBrokerList.new"
  mv "$SYS/plixBrokerList.new" "$SYS/plixBrokerList"
fi

FIRST="$(firms | head -n 1 | cut -f 1)"
touch "$INI"
# Keeps the file as it is (CR LF) and adds the key to its COMMON section.
LC_ALL=C awk -v first="$FIRST" '
  { line[NR] = $0; sub(/\r$/, "", line[NR]); s = line[NR] }
  s ~ /^[ \t]*\[/ { section = tolower(s); gsub(/[ \t]/, "", section) }
  section == "[common]" && s ~ /^[ \t]*\[/ && !header { header = NR }
  section == "[common]" && tolower(s) ~ /^[ \t]*broker id[ \t]*=/ { has = 1 }
  END {
    for (i = 1; i <= NR; ++i) {
      printf "%s\r\n", line[i]
      if (!has && i == header) printf "Broker ID=%s\r\n", first
    }
    if (!has && !header) printf "[COMMON]\r\nBroker ID=%s\r\n", first
  }' "$INI" > "$INI.new"
mv "$INI.new" "$INI"
