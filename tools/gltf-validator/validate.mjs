// Checks GLB files with the Khronos glTF validator: node validate.mjs <file or folder>...
// Exits 0 when no file has an error or a warning. The skinned actors keep the model root as the scene's first
// node with the skinned mesh as its child, which the game's actor code relies on; the validator's warning about a
// skinned mesh that is not a root node is therefore allowed for files under an "actors" folder, and only there.
import { readdir, readFile, stat } from 'node:fs/promises';
import path from 'node:path';
import validator from 'gltf-validator';

const allowedInActors = new Set(['NODE_SKINNED_MESH_NON_ROOT']);

async function collect(target, out) {
  const info = await stat(target);
  if (info.isDirectory()) {
    const names = (await readdir(target)).sort();
    for (const name of names) await collect(path.join(target, name), out);
  } else if (target.endsWith('.glb')) {
    out.push(target);
  }
}

async function validateFile(file) {
  const bytes = new Uint8Array(await readFile(file));
  const folder = path.dirname(file);
  const report = await validator.validateBytes(bytes, {
    uri: path.basename(file),
    maxIssues: 0,
    // Only files beside the model are offered; the pack's GLBs carry everything inside, so nothing is read.
    externalResourceFunction: async (uri) => {
      const resolved = path.resolve(folder, decodeURIComponent(uri));
      if (path.dirname(resolved) !== path.resolve(folder)) throw new Error(`refusing ${uri}`);
      return new Uint8Array(await readFile(resolved));
    },
  });
  const isActor = file.split(path.sep).includes('actors');
  const problems = report.issues.messages.filter(
    (m) => m.severity <= 1 && !(m.severity === 1 && isActor && allowedInActors.has(m.code)));
  return problems.map((m) => `${file}: ${m.severity === 0 ? 'error' : 'warning'} ${m.code} ${m.pointer ?? ''} ${m.message}`);
}

const files = [];
for (const target of process.argv.slice(2)) await collect(target, files);
if (files.length === 0) {
  console.error('validate.mjs: no GLB files found');
  process.exit(2);
}
let failures = 0;
for (const file of files) {
  const problems = await validateFile(file);
  for (const line of problems) console.log(line);
  if (problems.length > 0) failures += 1;
}
console.log(`validate.mjs: ${files.length} GLB files checked, ${failures} with errors or warnings`);
process.exit(failures === 0 ? 0 : 1);
