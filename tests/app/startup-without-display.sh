#!/usr/bin/env bash
# The program where no display can be opened (a platform plugin that does not
# exist): a message on standard error and a failure status, not an abort.
set -uo pipefail
program=$1
errors=$(QT_QPA_PLATFORM=no-such-platform "$program" 2>&1 >/dev/null)
status=$?
echo "exit status $status; standard error:"
echo "$errors"
if [ "$status" -ne 1 ]; then
    echo "FAILED: expected exit status 1"
    exit 1
fi
if ! grep -q "no-such-platform" <<<"$errors"; then
    echo "FAILED: standard error does not say what is missing"
    exit 1
fi
echo "PASSED"
