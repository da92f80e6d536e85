"use strict";
// The npm packages that a Node bench stands on, which tools/test.sh installs
// from the bench's lock file. Run without them (ctest alone, a fresh clone),
// a bench says in one line what to run, in place of a stack trace.

const fs = require("fs");
const path = require("path");

const SOURCE_ROOT = path.resolve(__dirname, "..", "..");

// Ends the process with one line on standard error unless the package
// `name` is installed in the bench folder `bench`.
function exitUnlessInstalled(bench, name) {
  if (fs.existsSync(path.join(bench, "node_modules", name, "package.json"))) {
    return;
  }
  const prefix = path.relative(SOURCE_ROOT, bench) || ".";
  process.stderr.write(`the npm package ${name} is not installed: run npm ci --prefix ${prefix}\n`);
  process.exit(1);
}

module.exports = { exitUnlessInstalled };
