#!/usr/bin/env bash
# A throwaway PostgreSQL server for the team database tests: its own data folder, a test CA and a
# TLS certificate for "localhost", SCRAM passwords, on 127.0.0.1 and a free port.
#
# Sourced by test-session.sh, which calls lumen_pg_start before CTest and lumen_pg_stop on exit.
# Run directly with a command (scripts/test-postgres.sh psql ...) it starts the server, runs the
# command with the LUMEN_TEST_PG_* variables set, then stops the server.
#
# On success it exports:
#   LUMEN_TEST_PG_HOST      127.0.0.1, the only address the server listens on
#   LUMEN_TEST_PG_PORT      its TCP port
#   LUMEN_TEST_PG_USER      lumen, a superuser
#   LUMEN_TEST_PG_PASSWORD  that user's password (random for each run)
#   LUMEN_TEST_PG_CA        the test CA's certificate, which signed the server's; also copied to
#                           ~/.postgresql/root.crt, where libpq looks for it
#   LUMEN_TEST_PG_SOCKET    the folder of the server's Unix socket
#   LUMEN_TEST_PG_BIN       the folder of the server's programs (pg_ctl, psql, ...)
#   LUMEN_TEST_PG_DATA      the data folder
#   LUMEN_TEST_PG_LOG       the server's log
#   LUMEN_TEST_PG_CTL       a script that runs pg_ctl on this server as the user that owns it, with
#                           the data folder and log already given: "$LUMEN_TEST_PG_CTL" stop -m fast
# The certificate names localhost only, not 127.0.0.1, so verify-full succeeds with host=localhost
# and fails with host=127.0.0.1.
# When the server cannot be had it exports only LUMEN_TEST_PG_UNAVAILABLE, one line saying why, and
# returns 0: the tests that need the server skip with that reason and every other test still runs.
set -euo pipefail

_lumen_pg_dir='' _lumen_pg_bin='' _lumen_pg_owner='' _lumen_pg_why='' _lumen_pg_root_crt=''
_lumen_pg_user=()

# Records why the server is unavailable; the last lines of a log, if given, go on the same line.
_lumen_pg_fail() {
  local why="$1" log="${2:-}"
  if [ -n "$log" ] && [ -s "$log" ]; then
    why="$why: $(tail -n 5 "$log" | tr -s '\n\t' '  ' | sed 's/ *$//')"
  fi
  _lumen_pg_why="$why"
  return 1
}

# Runs a server program as the user that owns the server. env -i keeps the test environment's
# HOME (unreachable for nobody) and any PG* variables away from it.
_lumen_pg_as_server() {
  (cd "$_lumen_pg_dir" && exec "${_lumen_pg_user[@]}" env -i PATH=/usr/bin:/bin LC_ALL=C \
    HOME="$_lumen_pg_dir" "$@")
}

# A port nothing listens on now. Another program may still take it before the server binds, which
# lumen_pg_start answers by trying again.
_lumen_pg_free_port() {
  if command -v python3 >/dev/null 2>&1 && python3 -c '
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])' 2>/dev/null; then
    return 0
  fi
  local port
  for _ in $(seq 50); do
    port=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

# Every step checks its own result: this runs as an if condition, where set -e does nothing.
_lumen_pg_up() {
  local bin setup password locale port started

  bin="$(printf '%s\n' /usr/lib/postgresql/*/bin | sort -V | tail -n 1)"
  [ -n "$bin" ] && [ -x "$bin/initdb" ] && [ -x "$bin/pg_ctl" ] ||
    _lumen_pg_fail "no PostgreSQL server programs in /usr/lib/postgresql/*/bin (scripts/setup.sh installs them)" ||
    return 1
  command -v openssl >/dev/null 2>&1 ||
    _lumen_pg_fail "openssl is missing (scripts/setup.sh installs it)" || return 1
  _lumen_pg_bin="$bin"

  # The server refuses to run as root, so there it runs as nobody, in a folder nobody can reach:
  # XDG_RUNTIME_DIR is root's alone.
  if [ "$(id -u)" -eq 0 ]; then
    local group
    id nobody >/dev/null 2>&1 || _lumen_pg_fail "running as root and there is no user nobody" ||
      return 1
    group="$(id -gn nobody)"
    if setpriv --reuid=nobody --regid="$group" --clear-groups true 2>/dev/null; then
      _lumen_pg_user=(setpriv --reuid=nobody --regid="$group" --clear-groups)
    elif runuser -u nobody -- true 2>/dev/null; then
      _lumen_pg_user=(runuser -u nobody --)
    else
      _lumen_pg_fail "running as root and neither setpriv nor runuser can switch to nobody" ||
        return 1
    fi
    _lumen_pg_dir="$(mktemp -d /tmp/lumen-pg.XXXXXX)" && chmod 755 "$_lumen_pg_dir" ||
      _lumen_pg_fail "could not make a folder in /tmp" || return 1
    _lumen_pg_owner="nobody:$group"
  else
    _lumen_pg_user=()
    _lumen_pg_dir="$(mktemp -d "${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}}/lumen-pg.XXXXXX")" ||
      _lumen_pg_fail "could not make a folder in ${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}}" || return 1
    _lumen_pg_owner=
  fi
  local dir="$_lumen_pg_dir"
  setup="$dir/setup.log"
  mkdir "$dir/socket" "$dir/tls" &&
    { [ -z "$_lumen_pg_owner" ] || chown "$_lumen_pg_owner" "$dir" "$dir/socket" "$dir/tls"; } ||
    _lumen_pg_fail "could not prepare $dir for the server" || return 1

  password="$(openssl rand -hex 24)" || _lumen_pg_fail "openssl could not make a password" ||
    return 1
  (umask 077 && printf '%s\n' "$password" >"$dir/password") &&
    { [ -z "$_lumen_pg_owner" ] || chown "$_lumen_pg_owner" "$dir/password"; } ||
    _lumen_pg_fail "could not write the password file" || return 1

  if locale -a 2>/dev/null | grep -qixE 'c\.utf-?8'; then locale=C.UTF-8; else locale=C; fi
  _lumen_pg_as_server "$bin/initdb" --pgdata="$dir/data" --username=lumen \
      --pwfile="$dir/password" --auth-local=scram-sha-256 --auth-host=scram-sha-256 \
      --encoding=UTF8 --locale="$locale" >"$setup" 2>&1 ||
    _lumen_pg_fail "initdb failed" "$setup" || return 1
  rm -f "$dir/password"

  # A CA of our own signs a certificate for localhost, so the tests check verification for real.
  # It leaves out 127.0.0.1 on purpose: verify-full must refuse an address the certificate lacks.
  cat >"$dir/tls/openssl.cnf" <<'EOF'
[req]
distinguished_name = name
prompt = no
[name]
CN = Lumen test CA
[ca]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[server]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:localhost
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
EOF
  {
    (umask 077 &&
      openssl req -x509 -config "$dir/tls/openssl.cnf" -extensions ca -days 7 \
        -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -noenc \
        -keyout "$dir/tls/ca.key" -out "$dir/tls/ca.crt" &&
      openssl req -new -config "$dir/tls/openssl.cnf" -subj /CN=localhost \
        -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -noenc \
        -keyout "$dir/tls/server.key" -out "$dir/tls/server.csr" &&
      openssl x509 -req -in "$dir/tls/server.csr" -days 7 -CA "$dir/tls/ca.crt" \
        -CAkey "$dir/tls/ca.key" -set_serial "0x$(openssl rand -hex 8)" \
        -extfile "$dir/tls/openssl.cnf" -extensions server -out "$dir/tls/server.crt") &&
      chmod 644 "$dir/tls/ca.crt" "$dir/tls/server.crt" &&
      chmod 600 "$dir/tls/server.key" &&
      { [ -z "$_lumen_pg_owner" ] || chown "$_lumen_pg_owner" "$dir/tls/server.key"; }
  } >>"$setup" 2>&1 || _lumen_pg_fail "openssl could not make the test certificates" "$setup" ||
    return 1

  # Our settings live in a file of their own, rewritten when the port has to change.
  cat >"$dir/data/pg_hba.conf" <<'EOF'
local all all scram-sha-256
host all all 127.0.0.1/32 scram-sha-256
EOF
  printf "\ninclude 'lumen.conf'\n" >>"$dir/data/postgresql.conf"

  started=no
  for _ in 1 2 3; do
    port="$(_lumen_pg_free_port)" || _lumen_pg_fail "found no free port on 127.0.0.1" || return 1
    # fsync stays on: the durability tests kill the server and expect committed rows to survive.
    cat >"$dir/data/lumen.conf" <<EOF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$dir/socket'
max_connections = 100
shared_buffers = 16MB
fsync = on
synchronous_commit = on
password_encryption = scram-sha-256
ssl = on
ssl_cert_file = '$dir/tls/server.crt'
ssl_key_file = '$dir/tls/server.key'
EOF
    [ -z "$_lumen_pg_owner" ] || chown "$_lumen_pg_owner" "$dir/data/pg_hba.conf" "$dir/data/lumen.conf"
    : >"$dir/server.log"
    [ -z "$_lumen_pg_owner" ] || chown "$_lumen_pg_owner" "$dir/server.log"
    if _lumen_pg_as_server "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 start \
         >>"$setup" 2>&1; then
      started=yes
      break
    fi
    # Only a port taken in the meantime is worth another try.
    grep -q 'could not bind\|Address already in use' "$dir/server.log" || break
  done
  if [ "$started" != yes ]; then
    _lumen_pg_fail "the PostgreSQL test server did not start" "$dir/server.log" || return 1
  fi

  # Tests stop, kill and restart the server; they need not know which user it runs as.
  {
    echo '#!/usr/bin/env bash'
    echo '# Runs pg_ctl on the test server, as its user, with its data folder and log.'
    printf 'cd %q || exit 1\n' "$dir"
    printf 'exec'
    [ ${#_lumen_pg_user[@]} -eq 0 ] || printf ' %q' "${_lumen_pg_user[@]}"
    printf ' env -i PATH=/usr/bin:/bin LC_ALL=C HOME=%q %q -D %q -l %q "$@"\n' \
      "$dir" "$bin/pg_ctl" "$dir/data" "$dir/server.log"
  } >"$dir/pg_ctl"
  chmod 755 "$dir/pg_ctl"

  # test.sh's HOME is new and empty; a developer's own root.crt, when run by hand, is left alone.
  if [ -n "${HOME:-}" ] && [ ! -e "$HOME/.postgresql/root.crt" ]; then
    mkdir -p "$HOME/.postgresql" && cp "$dir/tls/ca.crt" "$HOME/.postgresql/root.crt" ||
      _lumen_pg_fail "could not copy the test CA to $HOME/.postgresql/root.crt" || return 1
    _lumen_pg_root_crt="$HOME/.postgresql/root.crt"
  fi

  export LUMEN_TEST_PG_HOST=127.0.0.1
  export LUMEN_TEST_PG_PORT="$port"
  export LUMEN_TEST_PG_USER=lumen
  export LUMEN_TEST_PG_PASSWORD="$password"
  export LUMEN_TEST_PG_CA="$dir/tls/ca.crt"
  export LUMEN_TEST_PG_SOCKET="$dir/socket"
  export LUMEN_TEST_PG_BIN="$bin"
  export LUMEN_TEST_PG_DATA="$dir/data"
  export LUMEN_TEST_PG_LOG="$dir/server.log"
  export LUMEN_TEST_PG_CTL="$dir/pg_ctl"
}

lumen_pg_start() {
  local name
  for name in HOST PORT USER PASSWORD CA SOCKET BIN DATA LOG CTL UNAVAILABLE; do
    unset "LUMEN_TEST_PG_$name"
  done
  _lumen_pg_why=
  if _lumen_pg_up; then
    echo "PostgreSQL test server on 127.0.0.1:$LUMEN_TEST_PG_PORT ($LUMEN_TEST_PG_BIN)" >&2
  else
    export LUMEN_TEST_PG_UNAVAILABLE="$_lumen_pg_why"
    echo "No PostgreSQL test server, its tests will skip: $_lumen_pg_why" >&2
    lumen_pg_stop
  fi
  return 0
}

# Safe to call more than once, and after a test has stopped the server itself.
lumen_pg_stop() {
  local dir="$_lumen_pg_dir" pid=
  [ -n "$dir" ] || return 0
  if [ -f "$dir/data/postmaster.pid" ]; then
    pid="$(head -n 1 "$dir/data/postmaster.pid" 2>/dev/null || true)"
    _lumen_pg_as_server "$_lumen_pg_bin/pg_ctl" -D "$dir/data" -m immediate -w -t 30 stop \
      >/dev/null 2>&1 || true
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
  rm -rf "$dir"
  _lumen_pg_dir=
  if [ -n "$_lumen_pg_root_crt" ]; then
    rm -f "$_lumen_pg_root_crt"
    rmdir "$(dirname "$_lumen_pg_root_crt")" 2>/dev/null || true
    _lumen_pg_root_crt=
  fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGUMENT...]   (or source it and call lumen_pg_start)" >&2
    exit 2
  fi
  trap lumen_pg_stop EXIT
  lumen_pg_start
  "$@"
fi
