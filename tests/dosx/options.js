"use strict";
// The command lines of the bench: --list; --describe and a case; or every
// one of the named "--name value" options and one positional word (the case
// or the set-up).

function parseOptions(argv, required) {
  const options = { list: false, describe: false, positional: null };
  for (let index = 0; index < argv.length; index++) {
    const word = argv[index];
    if (word === "--list") {
      options.list = true;
    } else if (word === "--describe") {
      options.describe = true;
    } else if (word.startsWith("--")) {
      const name = word.slice(2);
      if (!required.includes(name) || index + 1 >= argv.length) {
        throw new Error(`unknown option or no value: ${word}`);
      }
      options[name] = argv[++index];
    } else if (options.positional === null) {
      options.positional = word;
    } else {
      throw new Error(`one case at a time: ${word}`);
    }
  }
  if (options.describe && options.positional === null) {
    throw new Error("--describe needs a case");
  }
  if (!options.list && !options.describe) {
    const missing = required.filter((name) => !options[name]);
    if (missing.length || options.positional === null) {
      throw new Error(`needed: ${required.map((name) => "--" + name).join(" ")} and a name`);
    }
  }
  return options;
}

module.exports = { parseOptions };
