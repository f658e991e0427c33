# Shared by the Tavrin end-to-end scripts (sourced): starts Tavrin, ends it with the script, and finds
# its windows. The caller sets `name` (for messages) before sourcing.
program=${TAVRIN:?$name: set TAVRIN to the program}

"$program" &
app=$!
trap 'kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true' EXIT
trap 'exit 143' TERM

fail() { echo "$name: $*" >&2; exit 1; }

# The id of the visible window titled exactly $1, once it shows.
window_named() {
  local w
  for _ in $(seq 1 200); do
    w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    kill -0 "$app" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
