#!/bin/bash
# The bundle's descriptions pass lv2_validate against the installed LV2 specifications:
# no error and no warning.
# usage: lv2_validate.sh LV2_VALIDATE BUNDLE
validate=$1
bundle=$2
output=$("$validate" "$bundle/manifest.ttl" "$bundle/sillow-synth.ttl" 2>&1)
status=$?
echo "$output" | grep -v "^Skipping file"
[ $status -eq 0 ] || { echo "FAIL: lv2_validate exited $status"; exit 1; }
echo "$output" | grep -q "^Found 0 errors among" || { echo "FAIL: lv2_validate found errors"; exit 1; }
if echo "$output" | grep -qiE "^(error|warning)"; then echo "FAIL: lv2_validate found problems"; exit 1; fi
echo "lv2_validate: the bundle passes"
