#!/usr/bin/env bash
# The install and build steps with the package manager and CMake played by
# stand-ins on PATH: the install waits for a lock another package manager
# holds and gives up at once on any other failure; the build runs the number
# of jobs CMAKE_BUILD_PARALLEL_LEVEL asks for.
set -euo pipefail
src=${QEL_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir "$tmp/bin"
# Every package is installed but the one named by $FAKE_MISSING.
cat >"$tmp/bin/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
for p in "${@:3}"; do [ "$p" = "${FAKE_MISSING:-}" ] || echo "$p install ok installed"; done
FAKE
cat >"$tmp/bin/sudo" <<'FAKE'
#!/usr/bin/env bash
exec "$@"
FAKE
# apt-get: the first $FAKE_LOCKED calls find the lock held, then every
# call ends with status $FAKE_STATUS; each call is logged.
cat >"$tmp/bin/apt-get" <<'FAKE'
#!/usr/bin/env bash
echo "$*" >>"$FAKE_LOG"
n=$(wc -l <"$FAKE_LOG")
if [ "$n" -le "$FAKE_LOCKED" ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
  exit 100
fi
[ "$FAKE_STATUS" = 0 ] || echo "E: Unable to locate package $FAKE_MISSING" >&2
exit "$FAKE_STATUS"
FAKE
# sleep: the pauses between lock attempts pass at once, each logged.
cat >"$tmp/bin/sleep" <<'FAKE'
#!/usr/bin/env bash
echo "$1" >>"$FAKE_LOG.pauses"
FAKE
cat >"$tmp/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
echo "$*" >>"$FAKE_LOG"
FAKE
chmod +x "$tmp/bin/"*

# Install cases: calls that find the lock held, the final status of
# apt-get, the script's expected status, apt-get calls, whether it says it
# waits, its pauses in seconds (- none).
n=0
for c in "0 0 0 2 no -" "3 0 0 5 yes 0.2,0.4,0.8" "1 100 100 2 yes 0.2" "0 100 100 1 no -"; do
  read -r locked final expected calls waits pauses <<<"$c"
  n=$((n + 1))
  log=$tmp/apt$n.log
  : >"$log"
  : >"$log.pauses"
  status=0
  PATH=$tmp/bin:$PATH FAKE_MISSING=xvfb FAKE_LOCKED=$locked FAKE_STATUS=$final FAKE_LOG=$log \
    bash "$src/scripts/install-deps.sh" >"$tmp/out$n" 2>&1 || status=$?
  [ "$status" = "$expected" ] || fail "install, $locked locked calls: status $status, not $expected: $(cat "$tmp/out$n")"
  [ "$(wc -l <"$log")" = "$calls" ] || fail "install, $locked locked calls: apt-get called $(wc -l <"$log") times, not $calls"
  said=$(grep -c "Waiting for the package manager's lock" "$tmp/out$n" || true)
  if [ "$waits" = yes ]; then
    [ "$said" = 1 ] || fail "install, $locked locked calls: said $said times that it waits: $(cat "$tmp/out$n")"
  else
    [ "$said" = 0 ] || fail "install, $locked locked calls: says it waits"
  fi
  got=$(paste -sd, "$log.pauses")
  [ "${got:--}" = "$pauses" ] || fail "install, $locked locked calls: paused ${got:-never}, not $pauses"
  [ "$final" = 0 ] || grep -q "Unable to locate package" "$tmp/out$n" || fail "install: apt-get's error is not shown"
  [ "$expected" != 0 ] || grep -q "install -y .*xvfb" "$log" || fail "install: xvfb is not installed: $(cat "$log")"
done

# Build cases: CMAKE_BUILD_PARALLEL_LEVEL (empty: unset) and the jobs asked for.
for c in "3 3" "- $(nproc)"; do
  read -r level jobs <<<"$c"
  log=$tmp/cmake-$level.log
  : >"$log"
  (
    [ "$level" = - ] && unset CMAKE_BUILD_PARALLEL_LEVEL || export CMAKE_BUILD_PARALLEL_LEVEL=$level
    PATH=$tmp/bin:$PATH FAKE_LOG=$log QEL_BUILD_DIR=$tmp/build bash "$src/scripts/build.sh" --target x
  ) || fail "build with CMAKE_BUILD_PARALLEL_LEVEL=$level failed"
  grep -q -- "--build $tmp/build -j $jobs --target x\$" "$log" ||
    fail "build with CMAKE_BUILD_PARALLEL_LEVEL=$level: $(tail -n 1 "$log")"
done
[ $failures = 0 ]
