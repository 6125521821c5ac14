#!/usr/bin/env bash
# The fake box against curl: listing, upload, rename, reload, passwords, each
# fault once, then the same transfers on vsftpd. Exits 77 when a piece it
# needs is missing (pyftpdlib, vsftpd, curl, root for vsftpd).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
[ -x $py ] && $py -c 'import pyftpdlib' 2>/dev/null || { echo "SKIP: no pyftpdlib for $py"; exit 77; }
command -v curl >/dev/null || { echo "SKIP: no curl"; exit 77; }

dir=$(mktemp -d)
pid=
stop_box() {
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null
  wait "$pid"; local rc=$?
  pid=
  return $rc
}
trap 'stop_box; rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; echo "--- box log"; cat "$dir/log" 2>/dev/null; exit 1; }

# A tiny list: two services, one user bouquet holding both.
make_tree() {
  mkdir -p "$1/etc/enigma2" "$1/etc/tuxbox"
  cat >"$1/etc/enigma2/lamedb" <<'EOF'
eDVB services /4/
transponders
00c00000:0453:0001
	s 11778000:27500000:1:3:192:2:0
/
end
services
445d:00c00000:0453:0001:1:0
Alpha One
p:Alpha
283d:00c00000:0453:0001:25:0
Beta & Two
p:Beta
end
Have a lot of bugs!
EOF
  cat >"$1/etc/enigma2/bouquets.tv" <<'EOF'
#NAME User - bouquets (TV)
#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET "userbouquet.fav.tv" ORDER BY bouquet
EOF
  cat >"$1/etc/enigma2/userbouquet.fav.tv" <<'EOF'
#NAME Favourites (TV)
#SERVICE 1:0:1:445d:453:1:c00000:0:0:0:
#SERVICE 1:0:19:283d:453:1:c00000:0:0:0:
EOF
  cat >"$1/etc/tuxbox/satellites.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<satellites>
	<sat name="19.2E" flags="0" position="192">
		<transponder frequency="11778000" symbol_rate="27500000" polarization="1" fec_inner="3" system="0" modulation="1"/>
	</sat>
</satellites>
EOF
}

start_box() {  # root, extra args...
  local root=$1; shift
  rm -f "$dir/ready"
  $py "$here/fakebox.py" --root "$root" --ftp-port 0 --http-port 0 --user root \
    --password secret --ready "$dir/ready" --faults "$dir/faults.json" "$@" 2>>"$dir/log" &
  pid=$!
  for _ in $(seq 100); do [ -s "$dir/ready" ] && break; sleep 0.05; done
  [ -s "$dir/ready" ] || fail "no ready file"
  ftp=$($py -c 'import json,sys; print(json.load(open(sys.argv[1]))["ftp"])' "$dir/ready")
  http=$($py -c 'import json,sys; print(json.load(open(sys.argv[1]))["http"])' "$dir/ready")
}
faults() { echo "$1" >"$dir/faults.tmp" && mv "$dir/faults.tmp" "$dir/faults.json"; }
web() { curl -sS -u root:secret "http://127.0.0.1:$http/web/$1"; }
F="ftp://root:secret@127.0.0.1"
bq='1:7:1:0:0:0:0:0:0:0:FROM%20BOUQUET%20%22userbouquet.fav.tv%22%20ORDER%20BY%20bouquet'
# a file of N bytes
blob() { head -c "$2" /dev/zero | tr '\0' x >"$dir/$1"; }

box=$dir/box
make_tree "$box"
echo '{}' >"$dir/faults.json"
start_box "$box"

# The web interface as loaded at start.
out=$(web getservices) || fail "getservices"
grep -q '<e2servicereference>1:7:1:0:0:0:0:0:0:0:FROM BOUQUET "userbouquet.fav.tv" ORDER BY bouquet</e2servicereference>' <<<"$out" ||
  fail "bouquet list: $out"
grep -q '<e2servicename>Favourites (TV)</e2servicename>' <<<"$out" || fail "bouquet name: $out"
out=$(web "getservices?sRef=$bq")
grep -q '<e2servicereference>1:0:19:283D:453:1:C00000:0:0:0:</e2servicereference>' <<<"$out" ||
  fail "service reference: $out"
grep -q '<e2servicename>Beta &amp; Two</e2servicename>' <<<"$out" || fail "service name: $out"
[ "$(curl -s -o /dev/null -w '%{http_code}' -u root:wrong "http://127.0.0.1:$http/web/getservices")" = 401 ] ||
  fail "a wrong password is not 401"
web 'servicelistreload?mode=9' | grep -q '<e2state>False</e2state>' || fail "unknown mode"

# FTP: listing, MLSD, a wrong password.
curl -sS "$F:$ftp/etc/enigma2/" | grep -q 'userbouquet.fav.tv' || fail "LIST"
curl -sS -X MLSD "$F:$ftp/etc/enigma2/" | grep -q 'type=file;.* lamedb$' || fail "MLSD"
curl -s "ftp://root:wrong@127.0.0.1:$ftp/" >/dev/null; [ $? = 67 ] || fail "a wrong FTP password is let in"

# Upload under a temporary name, rename; the box shows it after the reload only.
printf '#NAME Changed\n#SERVICE 1:0:1:445d:453:1:c00000:0:0:0:\n' >"$dir/ub"
curl -sS -T "$dir/ub" "$F:$ftp/etc/enigma2/userbouquet.fav.tv.new" || fail "upload"
curl -sS -o /dev/null "$F:$ftp/" -Q "RNFR /etc/enigma2/userbouquet.fav.tv.new" \
  -Q "RNTO /etc/enigma2/userbouquet.fav.tv" || fail "rename"
cmp -s "$dir/ub" "$box/etc/enigma2/userbouquet.fav.tv" || fail "renamed file differs"
web getservices | grep -q 'Favourites (TV)' || fail "changed before the reload"
web 'servicelistreload?mode=2' | grep -q '<e2statetext>reloaded bouquets</e2statetext>' || fail "reload text"
web getservices | grep -q '<e2servicename>Changed</e2servicename>' || fail "not changed after the reload"

# Faults, each once.
blob big 1000
faults '{"cut_stor_after": 100, "cut_stor_match": "lamedb", "cut_stor_times": 1}'
curl -s -T "$dir/big" "$F:$ftp/etc/enigma2/lamedb.new" && fail "cut upload succeeded"
[ "$(stat -c %s "$box/etc/enigma2/lamedb.new")" = 100 ] || fail "cut upload kept not 100 bytes"
curl -sS -T "$dir/big" "$F:$ftp/etc/enigma2/lamedb.new" || fail "second upload cut too"
cmp -s "$dir/big" "$box/etc/enigma2/lamedb.new" || fail "second upload differs"

faults '{"refuse_rename_match": "lamedb"}'
curl -s -o /dev/null "$F:$ftp/" -Q "RNFR /etc/enigma2/lamedb.new" -Q "RNTO /etc/enigma2/x" && fail "rename not refused"
[ -e "$box/etc/enigma2/lamedb.new" ] || fail "refused rename renamed"
faults '{"refuse_rename_after": 1}'
curl -sS -o /dev/null "$F:$ftp/" -Q "RNFR /etc/enigma2/lamedb.new" -Q "RNTO /etc/enigma2/a" || fail "rename 0 refused"
curl -s -o /dev/null "$F:$ftp/" -Q "RNFR /etc/enigma2/a" -Q "RNTO /etc/enigma2/b" && fail "rename 1 not refused"
[ -e "$box/etc/enigma2/a" ] || fail "rename 1 happened"

blob small 400
faults '{"disk_full_after": 500}'
curl -sS -T "$dir/small" "$F:$ftp/etc/enigma2/one" || fail "upload within the space"
out=$(curl -s -v -T "$dir/small" "$F:$ftp/etc/enigma2/two" 2>&1)
grep -q '^< 452 ' <<<"$out" || fail "a full disk is not 452: $out"
[ ! -e "$box/etc/enigma2/two" ] || fail "a full disk kept the file"

faults '{"reload_noop": true}'
printf '#NAME Again\n' >"$box/etc/enigma2/userbouquet.fav.tv"
web 'servicelistreload?mode=0' | grep -q '<e2state>True</e2state>' || fail "noop reload not True"
web getservices | grep -q 'Changed' || fail "noop reload reloaded"
faults '{}'
web 'servicelistreload?mode=0' | grep -q '<e2statetext>reloaded both</e2statetext>' || fail "reload both"
web getservices | grep -q 'Again' || fail "reload after noop"

faults '{"http_down": true}'
curl -s "http://127.0.0.1:$http/web/getservices" >/dev/null; rc=$?
[ $rc = 52 ] || fail "http_down gave curl $rc, not 52 (empty reply)"
faults '{"http_down": 503}'
[ "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$http/web/getservices")" = 503 ] || fail "http_down 503"

blob slow 20000
faults '{"slow_bytes_per_sec": 40000}'
for way in up down; do
  t0=$(date +%s%N)
  if [ $way = up ]; then
    curl -sS -T "$dir/slow" "$F:$ftp/etc/enigma2/slow" || fail "slow upload"
  else
    curl -sS -o "$dir/slow.back" "$F:$ftp/etc/enigma2/slow" || fail "slow download"
  fi
  ms=$(( ($(date +%s%N) - t0) / 1000000 ))
  [ $ms -ge 400 ] || fail "20000 bytes $way at 40000/s took $ms ms"
done
cmp -s "$dir/slow" "$dir/slow.back" || fail "slow download differs"
faults '{}'

grep -q 'PASS \*\*\*\*' "$dir/log" || fail "no masked PASS line"
! grep -q secret "$dir/log" || fail "the password is in the log"
stop_box || fail "the box did not stop cleanly"
grep -q 'fakebox stopped' "$dir/log" || fail "no stop line"
echo "pyftpdlib box ok"

# vsftpd: the same transfers, anonymous; no MLSD there.
[ -x /usr/sbin/vsftpd ] || { echo "SKIP: no vsftpd"; exit 77; }
[ "$(id -u)" = 0 ] || { echo "SKIP: vsftpd needs root here"; exit 77; }
vbox=$dir/vbox
make_tree "$vbox"
start_box "$vbox" --ftp-server vsftpd
V="ftp://127.0.0.1:$ftp"
curl -sS "$V/etc/enigma2/" | grep -q 'lamedb' || fail "vsftpd LIST"
curl -s -X MLSD "$V/etc/enigma2/" >/dev/null && fail "vsftpd answered MLSD"
curl -sS -T "$dir/big" "$V/etc/enigma2/lamedb.new" || fail "vsftpd upload"
curl -sS -o /dev/null "$V/" -Q "RNFR /etc/enigma2/lamedb.new" -Q "RNTO /etc/enigma2/lamedb" || fail "vsftpd rename over"
cmp -s "$dir/big" "$vbox/etc/enigma2/lamedb" || fail "vsftpd file differs"
curl -sS -o /dev/null "$V/" -Q "DELE /etc/enigma2/userbouquet.fav.tv" || fail "vsftpd delete"
web 'servicelistreload?mode=0' | grep -q 'reloaded both' || fail "web beside vsftpd"
stop_box || fail "the vsftpd box did not stop cleanly"
grep -q 'vsftpd .*FTP command: .*"STOR lamedb.new"' "$dir/log" || fail "vsftpd commands not logged"
echo "vsftpd box ok"
echo ok
