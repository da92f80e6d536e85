"use strict";
// One headless DOSBox-X run: the given files on drive C:, a configuration
// whose autoexec runs the batch, and the files of C: read back once the batch
// has written its last file.
//
// Each run has a Node process of its own: under heavy load the emulator now
// and then aborts inside its own code (a WebAssembly "unreachable"), which
// takes the whole process down. Such a run is made again, at most
// kCrashRetries times, and says so; a run that ends in any other way (a
// result, a time-out, an error of the bench) counts as it is.

const childProcess = require("child_process");
const fs = require("fs");
const path = require("path");
const { exitUnlessInstalled } = require("../support/npm_packages");

const kCrashRetries = 2;

const PACKAGE_DIST = path.join(__dirname, "node_modules", "emulators", "dist");
const POLL_MS = 100;
const FRAME_SETTLE_MS = 500;   // a frame or two after the screen was written

let emulatorsModule = null;

function loadEmulators() {
  if (emulatorsModule === null) {
    // The bundle registers itself as a global and exports nothing.
    require(path.join(PACKAGE_DIST, "emulators.js"));
    emulatorsModule = globalThis.emulators;
    // Its screenshots are ImageData, which Node does not have.
    globalThis.ImageData = globalThis.ImageData || class {
      constructor(data, width, height) {
        this.data = data;
        this.width = width;
        this.height = height;
      }
    };
    if (!emulatorsModule || typeof emulatorsModule.dosboxXNode !== "function") {
      throw new Error("the emulators package did not provide dosboxXNode");
    }
    emulatorsModule.pathPrefix = PACKAGE_DIST + path.sep;
  }
  return emulatorsModule;
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// What DOS printed, from the first mount on (the package's banner left out).
function shellOutput(stdout) {
  const start = stdout.indexOf("Drive C is mounted");
  return start < 0 ? stdout : stdout.slice(start);
}

function rootFileNames(tree) {
  return (tree.nodes || []).filter((node) => node.nodes === null).map((node) => node.name);
}

// files: {NAME: Uint8Array}; conf: the dosbox.conf text; doneFile: the
// batch's last file. Resolves to {files: {NAME: Uint8Array}, stdout, seconds,
// residentMegabytes} (the memory of the process that ran the emulator), and
// with screenshot set, frame: the RGBA picture on the display once the file
// is there.
async function runHere({ files, conf, doneFile, timeoutSeconds, screenshot }) {
  const emulators = loadEmulators();
  // The package posts the whole ArrayBuffer behind a typed array, so each
  // file goes in a buffer of its own.
  const init = Object.entries(files).map(([name, contents]) => ({
    path: name,
    contents: Uint8Array.from(contents),
  }));
  init.push({ dosboxConf: conf, jsdosConf: { version: "8" } });
  const started = Date.now();
  const ci = await emulators.dosboxXNode(init);
  let stdout = "";
  ci.events().onStdout((text) => { stdout += text; });
  try {
    const deadline = started + timeoutSeconds * 1000;
    let names = [];
    while (!names.includes(doneFile)) {
      if (Date.now() > deadline) {
        throw new Error(`DOSBox-X did not finish the batch in ${timeoutSeconds} s ` +
                        `(files on C: ${names.join(" ")})\n${shellOutput(stdout)}`);
      }
      await sleep(POLL_MS);
      names = rootFileNames(await ci.fsTree());
    }
    const read = {};
    for (const name of names) {
      read[name.toUpperCase()] = await ci.fsReadFile(name);
    }
    let frame;
    if (screenshot) {
      await sleep(FRAME_SETTLE_MS);
      frame = (await ci.screenshot()).data;
    }
    return { files: read, stdout: shellOutput(stdout), seconds: (Date.now() - started) / 1000,
             residentMegabytes: Math.round(process.memoryUsage().rss / 1e6), frame };
  } finally {
    await Promise.race([ci.exit(), sleep(2000)]);
  }
}

// One run in a child process: {result}, {error} from the run, or {crash}
// when the process died without an answer. The run is runHere, or with
// request.module and request.entry that module's function of the request.
function runInChild(request) {
  return new Promise((resolve) => {
    const child = childProcess.fork(__filename, ["--run-here"], {
      serialization: "advanced",
      stdio: ["ignore", "ignore", "pipe", "ipc"],
    });
    let answer = null;
    let stderr = "";
    child.stderr.on("data", (chunk) => { stderr += chunk; });
    child.on("message", (message) => { answer = message; });
    child.on("exit", (code, signal) => {
      if (answer !== null) {
        resolve(answer);
      } else {
        const why = signal !== null ? `signal ${signal}` : `exit code ${code}`;
        const firstLines = stderr.split("\n").filter((line) => line.length < 300).slice(0, 3);
        resolve({ crash: `${why} ${firstLines.join(" | ")}`.trim() });
      }
    });
    child.send(request);
  });
}

// Every entry of the bench checks this before a run reads its files.
function exitUnlessEmulatorsInstalled() {
  exitUnlessInstalled(__dirname, "emulators");
}

async function runDosboxX(request) {
  for (let attempt = 0; ; ++attempt) {
    const answer = await runInChild(request);
    if (answer.result !== undefined) {
      return answer.result;
    }
    if (answer.error !== undefined) {
      throw new Error(answer.error);
    }
    if (attempt === kCrashRetries) {
      throw new Error(`DOSBox-X crashed ${attempt + 1} times: ${answer.crash}`);
    }
    process.stderr.write(`DOSBox-X crashed (${answer.crash}); running it again\n`);
  }
}

if (require.main === module && process.argv.includes("--run-here")) {
  process.once("message", async (request) => {
    let answer;
    try {
      const run = request.module ? require(request.module)[request.entry] : runHere;
      answer = { result: await run(request) };
    } catch (error) {
      answer = { error: error.message };
    }
    process.send(answer, () => process.exit(0));
  });
}

// The version of the emulators package installed, for the reports.
function packageVersion() {
  const manifest = path.join(PACKAGE_DIST, "..", "package.json");
  return fs.existsSync(manifest) ? JSON.parse(fs.readFileSync(manifest, "utf8")).version : "none";
}

module.exports = { runDosboxX, packageVersion, loadEmulators, sleep, exitUnlessEmulatorsInstalled };
