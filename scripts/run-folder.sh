# Sourced by the test and sanitizer commands. Gives the run a folder of its own for the programs'
# single-instance lock and socket (CORVANE_RUNTIME_DIR), so that a program that a test starts
# without a sandbox of its own never hands over to, or takes the lock from, a program of another
# run of the same user (the default folder, $XDG_RUNTIME_DIR/corvane or /tmp/corvane-<uid>, is one
# per user). run_folder_stop removes it.

run_folder=""

run_folder_start() {
  run_folder=$(mktemp -d -t corvane-run.XXXXXX)
  chmod 700 "$run_folder"
  export CORVANE_RUNTIME_DIR="$run_folder"
}

run_folder_stop() {
  [ -n "$run_folder" ] && rm -rf "$run_folder"
  run_folder=""
}
