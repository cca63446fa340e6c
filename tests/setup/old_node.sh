#!/usr/bin/env bash
# A machine whose first `node` on PATH is Debian 12's Node 18: the set-up must
# install the project's own Node, the scripts must then use it, and it must
# build the interface. A second run must install nothing.
#   old_node.sh NODE_DIR   (where the project's Node goes; kept between runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
export SORVANE_NODE_DIR=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The stand-in answers like Node 18 when asked its version and hands every
# other use to the machine's node, as an old but working Node would run npm.
real_node=$(command -v node) || fail "no node on PATH to stand in for"
mkdir "$tmp/old"
cat >"$tmp/old/node" <<STANDIN
#!/bin/sh
if [ "\$1" = "--version" ] || [ "\$1" = "-v" ]; then echo v18.20.4; exit 0; fi
exec "$real_node" "\$@"
STANDIN
chmod +x "$tmp/old/node"
export PATH="$tmp/old:$PATH"
[ "$(node --version)" = v18.20.4 ] || fail "the stand-in is not first on PATH"

"$root/scripts/setup-machine.sh" >"$tmp/first.log" 2>&1 || { cat "$tmp/first.log"; fail "first set-up run failed"; }
cat "$tmp/first.log"
grep -q "the project's own, in $SORVANE_NODE_DIR" "$tmp/first.log" || fail "the set-up did not take the project's Node"

"$root/scripts/setup-machine.sh" >"$tmp/second.log" 2>&1 || { cat "$tmp/second.log"; fail "second set-up run failed"; }
if grep -q "^Installing" "$tmp/second.log"; then cat "$tmp/second.log"; fail "the second run installed something"; fi

version=$("$root/scripts/with-node.sh" node --version)
echo "node used by the scripts: $version"
[[ $version =~ ^v([0-9]+)\.([0-9]+)\. ]] || fail "unreadable version $version"
major=${BASH_REMATCH[1]}
minor=${BASH_REMATCH[2]}
((major > 20 || (major == 20 && minor >= 19))) || fail "the scripts still use Node $version"

cd "$root/frontend"
"$root/scripts/with-node.sh" npx vite build --outDir "$tmp/dist" --emptyOutDir --logLevel warn ||
  fail "the interface does not build with $version"
[ -f "$tmp/dist/index.html" ] || fail "the build wrote no index.html"
echo "the interface builds with Node $version"
