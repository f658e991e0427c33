# Bounded waits shared by the end-to-end scripts (sourced). Every wait ends as soon as its condition
# holds, so a quick run costs nothing; the bound (E2E_TIMEOUT seconds) is reached only by a condition
# that never comes, and it is generous because the sanitizer build on a loaded machine runs many times
# slower than a plain one. The caller may set `app` to the program's process id: the waits for its
# windows then give up at once when it has ended.
E2E_TIMEOUT=${E2E_TIMEOUT:-60}

# until_true CHECK...: runs CHECK until it succeeds (0), or fails (1) once E2E_TIMEOUT seconds passed.
until_true() {
  local end=$((SECONDS + E2E_TIMEOUT))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
}

# The visible windows titled exactly $1 (an empty $1: all visible windows), one id a line; fails when
# there are none. xdotool ends with an X error when a window goes while it looks (a dialog closing),
# which says nothing about the windows asked for: it then looks again.
visible_named() {
  local out pattern=${1:+^$1\$}
  for _ in $(seq 1 20); do
    out=$(xdotool search --onlyvisible --name "$pattern" 2>&1 || true)
    case "$out" in *"X Error"*) sleep 0.05; continue ;; esac
    out=$(grep -E '^[0-9]+$' <<<"$out" || true)
    [ -n "$out" ] && { echo "$out"; return 0; }
    return 1
  done
  return 1
}
shown() { visible_named "$1" >/dev/null; }
not_shown() { ! visible_named "$1" >/dev/null; }
program_running() { [ -z "${app:-}" ] || kill -0 "$app" 2>/dev/null; }

# The id of the visible window titled exactly $1, once it shows.
window_named() {
  local w end=$((SECONDS + E2E_TIMEOUT))
  until w=$(visible_named "$1"); do
    program_running || return 1
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
  head -n 1 <<<"$w"
}
# Until no visible window is titled $1.
gone() { until_true not_shown "$1"; }

# Until window $1 has the keyboard: a key sent before a new or clicked window took the focus would go to
# the window that had it (the program gives the focus once it has handled the map or the click). When a
# dialog closes, the program gives the keyboard back to the window it came from, with or without a
# window manager and wherever the pointer is.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$1" ]; }
focused() { until_true has_focus "$1"; }

# Takes the picture of the screen into $1 once the screen has settled: two pictures in a row alike
# (a third of a second apart), so that a repaint still going on is not photographed half done.
settled() {
  local previous
  previous=$(mktemp --suffix=.png)
  import -window root "$previous" || { rm -f "$previous"; return 1; }
  local end=$((SECONDS + E2E_TIMEOUT))
  while :; do
    sleep 0.3
    import -window root "$1" || break
    [ "$(compare -metric AE "$previous" "$1" null: 2>&1 || true)" = 0 ] && { rm -f "$previous"; return 0; }
    [ "$SECONDS" -lt "$end" ] || break
    cp "$1" "$previous"
  done
  rm -f "$previous"
  return 1
}

