#!/usr/bin/env bash
# scripts/setup checks Node.js and npm before anything else: with a node that
# is too old, or no node or npm at all, it stops with a message that names
# what to install and a non-zero status, having run nothing else (npm
# included). scripts/check-node, the check itself, passes exactly the
# versions the web interface's build tools run on. Stubs first on PATH stand
# in for node and npm; nothing is installed and nothing leaves the machine.
#
#   setup_node_check_test.sh REPOSITORY
set -uo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
cases=0

# A folder of stubs: node answering `version` (none when it is "-"), and npm
# unless `npm` is "no-npm"; npm records that it was run.
stubs() {
  local dir=$work/stubs-$1-$2
  mkdir -p "$dir"
  if [ "$1" != "-" ]; then
    printf '#!/bin/sh\necho "%s"\n' "$1" >"$dir/node"
    chmod +x "$dir/node"
  fi
  if [ "$2" != "no-npm" ]; then
    printf '#!/bin/sh\necho "$@" >>"%s/npm-ran"\n' "$work" >"$dir/npm"
    chmod +x "$dir/npm"
  fi
  echo "$dir"
}

# Only what the scripts need besides node and npm, so that the machine's own
# node and npm (in /usr/bin) are out of reach.
tools=$work/tools
mkdir -p "$tools"
for tool in bash env dirname; do ln -s "$(command -v "$tool")" "$tools/$tool"; done

# check NAME PATH EXPECTED_STATUS EXPECTED_TEXT COMMAND...: runs COMMAND with
# PATH and compares its status (0, or "fail" for any other) and standard error.
check() {
  local name=$1 path=$2 expected=$3 text=$4
  shift 4
  cases=$((cases + 1))
  rm -f "$work/npm-ran"
  local output status
  output=$(PATH=$path "$@" 2>&1 >/dev/null)
  status=$?
  local problem=""
  if [ "$expected" = 0 ] && [ "$status" != 0 ]; then problem="exit status $status, expected 0"; fi
  if [ "$expected" = fail ] && [ "$status" = 0 ]; then problem="exit status 0, expected a failure"; fi
  if [ -n "$text" ] && [[ $output != *"$text"* ]]; then problem="${problem:+$problem; }no \"$text\" in what it said"; fi
  if [ -z "$text" ] && [ -n "$output" ]; then problem="${problem:+$problem; }it said something"; fi
  if [ -e "$work/npm-ran" ]; then problem="${problem:+$problem; }npm was run"; fi
  if [ -n "$problem" ]; then
    failures=$((failures + 1))
    printf 'FAIL %s: %s\n--- it said:\n%s\n---\n' "$name" "$problem" "$output"
  else
    printf 'ok   %s\n' "$name"
  fi
}

needs="needs Node.js 20.19 or later (22.12 or later on the 22 line) with npm"
for case in "v18.19.0 fail" "v20.18.1 fail" "v20.19.0 0" "v20.20.2 0" "v21.7.3 fail" "v22.11.0 fail" "v22.12.0 0" \
  "v23.0.0 0" "v24.1.0 0" "v100.0.0 0" "20.19.0 fail" "node-lts fail"; do
  read -r version expected <<<"$case"
  text=$needs
  [ "$expected" = 0 ] && text=""
  check "check-node with node $version" "$(stubs "$version" npm):$tools" "$expected" "$text" "$tools/bash" "$root/scripts/check-node"
done

# scripts/setup itself, the machine's PATH behind the stubs.
check "setup with node v18.19.0 first on PATH" "$(stubs v18.19.0 npm):$PATH" fail "setup: found Node.js v18.19.0." \
  "$root/scripts/setup"
check "setup with node v18.19.0 names what to install" "$(stubs v18.19.0 npm):$PATH" fail "$needs" "$root/scripts/setup"
check "setup without node" "$(stubs - npm):$tools" fail "setup: node (Node.js) was not found on PATH." \
  "$tools/bash" "$root/scripts/setup"
check "setup without npm" "$(stubs v20.19.0 no-npm):$tools" fail "setup: npm was not found on PATH (Node.js v20.19.0 was)." \
  "$tools/bash" "$root/scripts/setup"

echo "$((cases - failures)) passed, $failures failed"
[ "$failures" = 0 ]
