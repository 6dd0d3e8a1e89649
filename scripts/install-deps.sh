#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need,
# where they are missing. Needs root (or sudo).
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev libgl1-mesa-dev libxcb1-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-apps x11-utils openbox wmctrl python3
  poppler-utils
  clang libfuzzer-14-dev xxd
)

# Matched in the shell: a grep a package made every build wait a second or
# more on a loaded machine.
missing=()
installed=$'\n'$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)$'\n'
for p in "${packages[@]}"; do
  [[ $installed == *$'\n'"$p install ok installed"$'\n'* ]] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# apt-get $@; while another package manager (an unattended upgrade, a
# second build) holds its lock, waits for it, up to 10 minutes, saying so.
apt_get() {
  local err end=$((SECONDS + 600)) pause=0.2 said=0 status
  err=$(mktemp)
  while :; do
    status=0
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$err" || status=$?
    if [ $status = 0 ] || ! grep -qi 'could not get lock\|unable to acquire the dpkg frontend lock' "$err" ||
       [ $SECONDS -ge $end ]; then
      cat "$err" >&2
      rm -f "$err"
      return $status
    fi
    if [ $said = 0 ]; then
      echo "Waiting for the package manager's lock (up to 10 minutes): $(grep -i -m 1 'lock' "$err")"
      said=1
    fi
    sleep $pause
    pause=$(awk -v p="$pause" 'BEGIN {print (p * 2 > 5) ? 5 : p * 2}')
  done
}

echo "Installing: ${missing[*]}"
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
