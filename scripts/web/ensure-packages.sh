#!/usr/bin/env bash
# Installs the Debian packages of scripts/web/packages.txt that are missing (needs root).
# Exits 0 when they are all there, 1 (after saying which and why) when some cannot be installed:
# callers that can do without the web build go on, the web test then skips itself.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$here/packages.txt")
missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
((${#missing[@]})) || exit 0
echo "installing for the web build: ${missing[*]}"
if [[ $(id -u) -ne 0 ]]; then
  echo "web build: cannot install ${missing[*]}: not root" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# nginx is there for the browser test, which starts its own on 127.0.0.1: its package must not
# start the system's web server on port 80. Debian's way to say so while installing is a
# policy-rc.d refusing every start (invoke-rc.d(8)); one the machine already has is left alone.
policy=/usr/sbin/policy-rc.d
if [[ ! -e "$policy" ]]; then
  printf '#!/bin/sh\n# bellhop: no service starts while its packages install\nexit 101\n' >"$policy"
  chmod 755 "$policy"
  trap 'rm -f "$policy"' EXIT
fi
if ! { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >/tmp/bellhop-web-apt.log 2>&1; then
  echo "web build: cannot install ${missing[*]} (apt-get said, in /tmp/bellhop-web-apt.log:)" >&2
  tail -n 5 /tmp/bellhop-web-apt.log >&2
  exit 1
fi
