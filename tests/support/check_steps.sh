# Sourced (bash) by the scripts that run several checks in a row and report each: every check
# runs even when an earlier one failed, and the summary's status is whether all passed.
#   check NAME COMMAND...     runs it, prints "== NAME: passed|FAILED (N s)"
#   checks_summary TITLE      prints "TITLE: P passed, F failed"; status 0 only when none failed
passed=0 failed=0
check() {
    local name=$1 start=$SECONDS; shift
    echo "== $name"
    if "$@"; then
        passed=$((passed + 1)); echo "== $name: passed ($((SECONDS - start)) s)"
    else
        failed=$((failed + 1)); echo "== $name: FAILED ($((SECONDS - start)) s)"
    fi
}
checks_summary() {
    echo "$1: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
