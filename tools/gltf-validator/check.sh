#!/bin/sh
# Runs validate.mjs over the given files or folders. Exits 77 (reported as skipped) with the reason when node or
# the installed gltf-validator module is missing; scripts/deps installs node, npm and the module (npm ci), and
# goes without the module only where the package registry cannot be reached.
here=$(dirname "$0")
if ! command -v node >/dev/null 2>&1; then
  echo "SKIPPED: gltf-validator not installed: node is not on the PATH"
  exit 77
fi
if [ ! -f "$here/node_modules/gltf-validator/package.json" ]; then
  echo "SKIPPED: gltf-validator not installed: 'npm ci' in tools/gltf-validator has not run or could not reach the package registry (scripts/deps runs it and prints why it failed)"
  exit 77
fi
exec node "$here/validate.mjs" "$@"
