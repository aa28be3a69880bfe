// Segoe UI's published metrics, and the same metrics read back from the test prefix's stand-in
// fonts, through the two packages tools/test-fonts.sh installs beside this script in the build tree:
//   node font-metrics.mjs targets OUT.json          Segoe UI regular, semibold and bold
//   node font-metrics.mjs check TARGETS.json 400=FILE 600=FILE 700=FILE
// "check" prints each file's figures and fails when one differs from its weight's target.
import { writeFile, readFile } from 'node:fs/promises';
import regular from '@capsizecss/metrics/segoeUI';
import semibold from '@capsizecss/metrics/segoeUI/600';
import bold from '@capsizecss/metrics/segoeUI/700';
import { fromFile } from '@capsizecss/unpack/fs';

const fields = ['unitsPerEm', 'ascent', 'descent', 'lineGap', 'capHeight', 'xHeight', 'xWidthAvg'];
const pick = (metrics) => Object.fromEntries(fields.map((field) => [field, metrics[field]]));

const [command, ...args] = process.argv.slice(2);
if (command === 'targets') {
  await writeFile(args[0], JSON.stringify({ 400: pick(regular), 600: pick(semibold), 700: pick(bold) }, null, 1));
} else if (command === 'check') {
  const targets = JSON.parse(await readFile(args[0], 'utf8'));
  let differing = 0;
  for (const pair of args.slice(1)) {
    const [weight, file] = pair.split('=');
    const found = pick(await fromFile(file));
    const wrong = fields.filter((field) => found[field] !== targets[weight][field]);
    console.log(`${file.split('/').pop()}: ${fields.map((field) => `${field} ${found[field]}`).join(', ')}`);
    for (const field of wrong) console.log(`  ${field} is ${found[field]}, Segoe UI's is ${targets[weight][field]}`);
    differing += wrong.length;
  }
  process.exit(differing ? 1 : 0);
} else {
  console.error('usage: font-metrics.mjs targets OUT.json | check TARGETS.json WEIGHT=FILE...');
  process.exit(2);
}
