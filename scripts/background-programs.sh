# Sourced by scripts/run: starts a program of the run in the background so that it ends with the script however
# the script ends. A trap stops it after a normal end or a signal the script catches; a SIGKILL runs no trap, so the
# program also asks the kernel for SIGTERM once the script's process is gone (setpriv's parent-death signal, which
# the program keeps across its exec).
# Usage: start_background LOG PROGRAM [ARGUMENTS...]; the program's process id is left in background_pid.
start_background() {
    local log=$1
    shift
    setpriv --pdeathsig TERM -- "$@" >"$log" 2>&1 &
    background_pid=$!
}
