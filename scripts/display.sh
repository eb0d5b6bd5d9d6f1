# Sourced by the scripts that show wine windows.
#
#   start_private_display SCREEN     e.g. 1280x1024x24
#
# Starts Xvfb on a free display number and returns once it accepts
# connections, with DISPLAY exported and the server's process id in
# xvfb_pid (the caller stops it). The wine server keeps the display it
# was started with, and a desktop that could not open its display makes
# every later window wait, so call this before scripts/wine.sh start.
start_private_display() {
  local number
  number="$(mktemp)"
  # Xvfb picks the number and writes it once it accepts connections.
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$number" </dev/null >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s "$number" ]] && break
    sleep 0.1
  done
  if [[ ! -s "$number" ]]; then
    rm -f "$number"
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$(tr -d '\n' <"$number")"
  rm -f "$number"
}
