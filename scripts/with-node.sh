#!/usr/bin/env bash
# Runs a command with the Node the set-up chose (see node-env.sh), e.g.
#   scripts/with-node.sh npx vitest run
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/node-env.sh"
exec "$@"
