# Sourced by the scripts that build, test and run: when the set-up installed
# the project's own Node (the machine's was missing or too old), it goes first
# on PATH. A machine whose own Node is new enough has no such folder.
SORVANE_NODE_DIR="${SORVANE_NODE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/.tools/node}"
export SORVANE_NODE_DIR
if [ -x "$SORVANE_NODE_DIR/bin/node" ]; then
  case ":$PATH:" in
    *":$SORVANE_NODE_DIR/bin:"*) ;;
    *) export PATH="$SORVANE_NODE_DIR/bin:$PATH" ;;
  esac
fi
