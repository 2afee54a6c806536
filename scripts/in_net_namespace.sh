#!/usr/bin/env bash
# Runs a command in a network namespace of its own with only loopback up: a test that tries to
# reach any other machine fails at once.
set -euo pipefail
exec unshare --net --map-root-user -- sh -c 'ip link set lo up && exec "$@"' sh "$@"
