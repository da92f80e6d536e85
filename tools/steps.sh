# Sourced by the tools/ scripts that say what they do, one line a step, and
# keep a step's output back unless it fails. The script sets step_name first.
step_log="$(mktemp)"
trap 'rm -f "$step_log"' EXIT

step() { echo "$step_name: $*" >&2; }
# Runs a step with its output kept back, shown only when it fails.
quietly() {
  "$@" > "$step_log" 2>&1 || { cat "$step_log" >&2; exit 1; }
}
# Installs those of the Debian packages named that are missing, saying so.
install_missing() {
  local missing
  missing="$(veldor_missing "$@")"
  if [ -n "$missing" ]; then
    step "installing packages: $missing"
    quietly veldor_install $missing
  fi
}
# Before a script hands over to the program it runs.
steps_done() {
  rm -f "$step_log"
  trap - EXIT
}
