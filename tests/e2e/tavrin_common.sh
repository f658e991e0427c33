# Shared by the Tavrin end-to-end scripts (sourced): starts Tavrin, ends it with the script, and finds
# its windows (window_named and the other waits of waits.sh). The caller sets `name` (for messages)
# before sourcing.
program=${TAVRIN:?$name: set TAVRIN to the program}
source "$(dirname "${BASH_SOURCE[0]}")/waits.sh"

"$program" &
app=$!
trap 'kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true' EXIT
trap 'exit 143' TERM

fail() { echo "$name: $*" >&2; exit 1; }
