#!/usr/bin/env bash
# Sets up what is missing, builds Sorvane and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup-machine.sh
source scripts/node-env.sh
scripts/build.sh
exec build/sorvane "$@"
