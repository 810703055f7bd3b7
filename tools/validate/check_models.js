// Checks .glb files against the glTF 2.0 rules and prints one line per file.
// Exits 1 when any file has errors (each error is printed with its pointer).
//   node tools/validate/check_models.js content/models/*.glb
const fs = require('fs');
const path = require('path');
const validator = require('gltf-validator');

async function main() {
  const files = process.argv.slice(2);
  if (files.length === 0) {
    console.error('check_models: no files given');
    process.exit(2);
  }
  let failed = 0;
  for (const f of files) {
    let report;
    try {
      report = await validator.validateBytes(new Uint8Array(fs.readFileSync(f)), {
        uri: path.basename(f),
        maxIssues: 50,
      });
    } catch (e) {
      console.log(`${f}: cannot be read as glTF: ${e}`);
      failed++;
      continue;
    }
    const n = report.issues.numErrors;
    if (n > 0) {
      failed++;
      console.log(`${f}: ${n} error(s)`);
      for (const m of report.issues.messages.filter((m) => m.severity === 0))
        console.log(`  ${m.code} at ${m.pointer || '/'}: ${m.message}`);
    } else {
      console.log(`${f}: ok (${report.issues.numWarnings} warning(s))`);
    }
  }
  process.exit(failed ? 1 : 0);
}
main();
