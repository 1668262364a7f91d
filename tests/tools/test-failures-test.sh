#!/usr/bin/env bash
# tools/test-failures against logs of each kind it reads: CTest with QtTest failures, a sanitizer
# report and a timeout among Qt's warnings; a failed build; a log with nothing it knows.
set -uo pipefail
tool=$1
here=$(dirname "$0")
status=0
for log in "$here"/logs/*.log; do
    expected=${log%.log}.expected
    if ! diff -u <(sed "s|LOG\$|$log|" "$expected") <("$tool" "$log"); then
        echo "FAIL: $(basename "$log")"
        status=1
    fi
done
exit "$status"
