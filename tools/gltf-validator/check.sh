#!/bin/sh
# Runs validate.mjs over the given files or folders. Exits 77 (reported as skipped) with the reason when node or
# the installed gltf-validator module is missing; scripts/deps installs the module with npm ci when it can.
here=$(dirname "$0")
if ! command -v node >/dev/null 2>&1; then
  echo "SKIPPED: gltf-validator not installed: node is not on the PATH"
  exit 77
fi
if [ ! -f "$here/node_modules/gltf-validator/package.json" ]; then
  echo "SKIPPED: gltf-validator not installed: run 'npm ci' in tools/gltf-validator (scripts/deps does when npm is present)"
  exit 77
fi
exec node "$here/validate.mjs" "$@"
