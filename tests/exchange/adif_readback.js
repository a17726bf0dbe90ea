// Reads an ADIF file with an independent reader and prints what it found:
// "#name<TAB>hex" for each header field, then for each record its fields as
// "name<TAB>hex" (the value's bytes in hex) and a line "--".
// Usage: node adif_readback.js NODE_MODULES_DIR FILE
'use strict';
const fs = require('fs');
const path = require('path');
const [modules, file] = process.argv.slice(2);
const { AdifParser } = require(path.join(modules, 'adif-parser-ts'));
// One character per byte, so that the reader counts lengths in bytes.
const parsed = AdifParser.parseAdi(fs.readFileSync(file, 'latin1'));
const hex = (v) => Buffer.from(String(v), 'latin1').toString('hex');
const out = [];
for (const [k, v] of Object.entries(parsed.header || {})) out.push('#' + k + '\t' + hex(v));
for (const rec of parsed.records || []) {
  for (const [k, v] of Object.entries(rec)) out.push(k + '\t' + hex(v));
  out.push('--');
}
process.stdout.write(out.join('\n') + '\n');
