#!/usr/bin/env bash
# Runs a GoogleTest binary with its arguments and fails when its filter
# matched no test, so that a renamed row cannot turn its CTest entry into an
# empty pass.
set -uo pipefail
output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$@" 2>&1 | tee "$output"
status=${PIPESTATUS[0]}
if grep -q "^\[==========\] 0 tests from 0 test suites ran" "$output"; then
    echo "FAILED: the filter matched no test: $*" >&2
    exit 1
fi
exit "$status"
