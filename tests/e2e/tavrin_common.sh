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

# The outer rectangle of window $1 as "left top right bottom" on the screen: its client area with the
# frame a window manager put around it, if one runs (xwininfo, not xdotool: xdotool counts a manager's
# frame offset twice once it has reparented). Fails while a running manager has not framed it yet.
outer_of() {
  local extents l=0 r=0 t=0 b=0 info x y w h
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
    [ -n "$extents" ] || return 1
    IFS=, read -r l r t b <<<"$extents"
  fi
  info=$(xwininfo -id "$1" 2>/dev/null) || return 1
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  echo "$((x - l)) $((y - t)) $((x + w + r)) $((y + h + b))"
}
# Whether Tavrin's windows $1 (Form1) and $2 (the inspector) are where it places them: Form1's outer
# rectangle from 127,114 to 607,414, the inspector's in the screen's bottom right corner. Under a window
# manager it places them anew once their frames are known, so a click computed before would miss.
windows_placed() {
  local form inspector screen
  form=$(outer_of "$1") && inspector=$(outer_of "$2") || return 1
  screen=$(xdotool getdisplaygeometry) || return 1
  set -- $inspector $screen
  [ "$form" = "127 114 607 414" ] && [ "$3" = "$5" ] && [ "$4" = "$6" ]
}
