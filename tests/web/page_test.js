// The web page in Debian's headless chromium, held to veldor-sim:
//   node page_test.js CASE --page FOLDER --sim VELDOR_SIM --machines FOLDER --work FOLDER
// Each run case compares the canvas, at every key wait and at the end, with
// veldor-sim --png of the same run pixel for pixel, and the standard output
// and errorlevel at the end. Every case checks that no request left
// 127.0.0.1.
'use strict';
const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const http = require('http');
const { withPage, requestsStayedHome, listen } = require('./browser.js');
const { readPalettePng } = require('./png.js');

const FOUR_DRIVES = 'p1615 p21024 s1820 s2969';
const PAGE_LIMIT_BYTES = 1.5 * 1024 * 1024;
const MAX_WAIT_MS = 120000;

function options() {
  const [caseName, ...rest] = process.argv.slice(2);
  const given = { case: caseName };
  for (let at = 0; at + 1 < rest.length; at += 2) given[rest[at].replace(/^--/, '')] = rest[at + 1];
  for (const name of ['page', 'sim', 'machines', 'work']) {
    if (!given[name]) throw new Error(`--${name} is missing`);
    given[name] = path.resolve(given[name]);
  }
  fs.mkdirSync(given.work, { recursive: true });
  return given;
}

// veldor-sim with the keys as --keys writes them ("\r" for ENTER).
function veldorSim(opts, { machine, tail, keys, png, redirect, output, cwd }) {
  const args = ['--machine', machine, '--tail', tail, '--keys', keys];
  if (png) args.push('--png', png);
  if (redirect) args.push('--redirect', redirect);
  if (output) args.push('--dump-output', output);
  const done = childProcess.spawnSync(opts.sim, args, { cwd: cwd || opts.work, encoding: 'latin1' });
  if (done.error) throw done.error;
  return done;
}

// The keys the cases press, as --keys writes their codes: a key without a
// character is 0 and its scan code.
const KEY_CODES = { Enter: '\\r', Space: ' ', ArrowUp: '\\x00\\x48', F1: '\\x00\\x3b' };

function keysWritten(keys) {
  return keys.map((key) => KEY_CODES[key] || key).join('');
}

// --- the page --------------------------------------------------------------

async function waitForState(page, states) {
  await page.waitForFunction((wanted) => wanted.includes(document.body.dataset.state),
                             { timeout: MAX_WAIT_MS, polling: 20 }, states);
  return page.evaluate(() => document.body.dataset.state);
}

// The canvas in a blinking phase: by default the one that veldor-sim's
// pictures show.
async function canvasPixels(page, phase = 'shown') {
  const encoded = await page.evaluate((wanted) => new Promise((resolve) => {
    const canvas = document.getElementById('screen');
    const take = () => {
      if (canvas.dataset.drawn !== document.body.dataset.screens ||
          canvas.dataset.blink !== wanted) {
        requestAnimationFrame(take);
        return;
      }
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let binary = '';
      for (let at = 0; at < data.length; at += 8192) {
        binary += String.fromCharCode(...data.subarray(at, at + 8192));
      }
      resolve(btoa(binary));
    };
    take();
  }), phase);
  return Buffer.from(encoded, 'base64');
}

async function runOnPage(page, { machine, tail, button }) {
  await page.select('#machine', machine);
  if (button === 'run') {
    await page.$eval('#command-line', (input, line) => { input.value = line; }, tail);
  }
  await page.click(`#${button}`);
  assert.strictEqual(await page.$eval('#command-line', (input) => input.value), tail);
}

async function openPage(page, address) {
  await page.goto(address);
  await page.waitForFunction(() => document.body.dataset.painter === 'ready',
                             { timeout: MAX_WAIT_MS });
  // The page starts the default run on its own; it is left waiting.
  await waitForState(page, ['key-wait']);
}

function samePicture(actual, pngFile, what) {
  const expected = readPalettePng(pngFile);
  assert.strictEqual(actual.length, expected.rgba.length, `${what}: the canvas size differs`);
  for (let at = 0; at < actual.length; ++at) {
    if (actual[at] !== expected.rgba[at]) {
      const pixel = Math.floor(at / 4);
      throw new Error(`${what}: the canvas differs from ${pngFile} first at x ${
        pixel % expected.width}, y ${Math.floor(pixel / expected.width)}`);
    }
  }
}

// --- the cases -------------------------------------------------------------

// A run: the page and veldor-sim on the same machine, command line and keys.
const RUNS = {
  default: { machine: 'healthy', tail: FOUR_DRIVES, button: 'run', keys: ['Enter'] },
  'slash-a': { machine: 'healthy', tail: '/A', button: 'run-a', keys: ['Enter'] },
  'slash-i': { machine: 'healthy', tail: '/I', button: 'run-i', keys: [] },
  'slash-help': { machine: 'healthy', tail: '/?', button: 'run-help', keys: ['Enter'] },
  'drive-fault': { machine: 'drive-fault', tail: FOUR_DRIVES, button: 'run', keys: ['Enter'] },
  'no-controllers': { machine: 'no-controllers', tail: FOUR_DRIVES, button: 'run', keys: [] },
  // The first SPACE blanks the screen, the second ends the wait.
  space: { machine: 'healthy', tail: FOUR_DRIVES, button: 'run', keys: ['Space', 'Space'] },
  // Other keys, with a character or without, do not end the wait.
  'other-keys': { machine: 'healthy', tail: FOUR_DRIVES, button: 'run',
                  keys: ['x', 'ArrowUp', 'F1', 'Enter'] },
};

async function checkRun(opts, page, name) {
  const run = RUNS[name];
  const machineFile = path.join(opts.machines, `${run.machine}.toml`);
  await runOnPage(page, run);
  for (let typed = 0; ; ++typed) {
    const state = await waitForState(page, ['key-wait', 'ended']);
    const keys = keysWritten(run.keys.slice(0, typed));
    const png = path.join(opts.work, `${name}-${typed}.png`);
    veldorSim(opts, { machine: machineFile, tail: run.tail, keys, png });
    samePicture(await canvasPixels(page), png, `${name} after ${typed} keys`);
    if (typed === run.keys.length) {
      assert.strictEqual(state, 'ended', `${name}: the run goes on after the last key`);
      break;
    }
    assert.strictEqual(state, 'key-wait', `${name}: the run ended after ${typed} keys`);
    await page.focus('#screen');
    await page.keyboard.press(run.keys[typed]);
  }
  // What the program wrote to standard output on the console, as the page shows it.
  const written = path.join(opts.work, `${name}.out`);
  const sim = veldorSim(opts, {
    machine: machineFile, tail: run.tail, keys: keysWritten(run.keys), output: written,
  });
  const shown = await page.evaluate(() => ({
    bytes: document.getElementById('output').dataset.bytes,
    errorlevel: document.getElementById('ending').dataset.errorlevel,
    ending: document.getElementById('ending').textContent,
  }));
  const expectedBytes = Array.from(fs.readFileSync(written)).join(',');
  assert.strictEqual(shown.bytes, expectedBytes, `${name}: the standard output differs`);
  assert.strictEqual(Number(shown.errorlevel), sim.status, `${name}: the errorlevel differs`);
  assert.match(shown.ending, new RegExp(`^Errorlevel ${sim.status}: \\S`));
}

// A machine file far larger than any stack: a healthy machine under a
// comment of several megabytes runs as it does in veldor-sim.
async function checkLargeMachine(opts, page) {
  const healthy = fs.readFileSync(path.join(opts.machines, 'healthy.toml'), 'latin1');
  const large = `# ${'a long comment '.repeat(400000)}\n${healthy}`;
  await page.select('#machine', 'healthy');
  await page.$eval('#machine-text', (box, text) => { box.value = text; }, large);
  await page.click('#run');
  assert.strictEqual(await waitForState(page, ['key-wait', 'ended']), 'key-wait');
  const file = path.join(opts.work, 'large.toml');
  fs.writeFileSync(file, large);
  const png = path.join(opts.work, 'large.png');
  veldorSim(opts, { machine: file, tail: FOUR_DRIVES, keys: '', png });
  samePicture(await canvasPixels(page), png, 'the large machine file');
}

// The blinking cells of the default run's key wait: in the dark phase they
// show only their background, and every other cell stays as in the picture.
async function checkBlink(opts, page) {
  const machine = path.join(opts.machines, 'healthy.toml');
  const png = path.join(opts.work, 'blink.png');
  const dump = path.join(opts.work, 'blink.screen');
  veldorSim(opts, { machine, tail: FOUR_DRIVES, keys: '', png });
  childProcess.spawnSync(opts.sim, ['--machine', machine, '--tail', FOUR_DRIVES, '--keys', '',
                                    '--dump-screen', dump]);
  const cells = fs.readFileSync(dump);
  const picture = readPalettePng(png);
  const dark = await canvasPixels(page, 'hidden');
  let blinking = 0;
  for (let at = 0; at < picture.width * picture.height; ++at) {
    const x = at % picture.width;
    const y = Math.floor(at / picture.width);
    const attribute = cells[(Math.floor(y / 16) * 80 + Math.floor(x / 8)) * 2 + 1];
    let expected = picture.rgba.subarray(at * 4, at * 4 + 4);
    if (attribute & 0x80) {
      blinking += 1;
      const background = (attribute >> 4) & 0x07;
      expected = [...picture.palette.subarray(background * 3, background * 3 + 3), 255];
    }
    assert.deepStrictEqual(Array.from(dark.subarray(at * 4, at * 4 + 4)), Array.from(expected),
                           `the dark phase differs at x ${x}, y ${y}`);
  }
  assert.ok(blinking > 0, 'nothing blinks on this screen');
  samePicture(await canvasPixels(page, 'shown'), png, 'the bright phase');
}

// A broken machine file in the box: veldor-sim's error line, and no run;
// the same for a command line that is too long.
async function checkBrokenMachine(opts, page) {
  const broken = '[primary]\nbus = "normal"\n\n[primary.master]\ncylinders = "many"\n';
  await page.select('#machine', 'healthy');
  await page.$eval('#machine-text', (box, text) => { box.value = text; }, broken);
  await page.click('#run');
  await waitForState(page, ['ended']);
  const folder = fs.mkdtempSync(path.join(opts.work, 'broken-'));
  fs.writeFileSync(path.join(folder, 'healthy.toml'), broken);
  const sim = veldorSim(opts, { machine: 'healthy.toml', tail: FOUR_DRIVES, keys: '', cwd: folder });
  const errorLine = sim.stderr.trim();
  assert.match(errorLine, /^veldor-sim: healthy\.toml:5: /);
  const shown = await page.evaluate(() => ({
    ending: document.getElementById('ending').textContent,
    screens: document.body.dataset.screens,
    output: document.getElementById('output').textContent,
  }));
  assert.strictEqual(shown.ending, errorLine);
  assert.strictEqual(shown.screens, '0', 'a screen came from a run that should not be');
  assert.strictEqual(shown.output, '');

  // A command line longer than a DOS command tail is refused, not cut.
  await page.select('#machine', 'healthy');
  await runOnPage(page, { machine: 'healthy', tail: 'p1615 '.repeat(22), button: 'run' });
  await waitForState(page, ['ended']);
  const refused = await page.evaluate(() => ({
    ending: document.getElementById('ending').textContent,
    screens: document.body.dataset.screens,
  }));
  assert.strictEqual(refused.ending,
                     'The command line is a DOS command tail of at most 127 characters; ' +
                     'this one has 132.');
  assert.strictEqual(refused.screens, '0');
}

function stoppedEnding(shown) {
  assert.match(shown.ending, /stopped by the Stop button .* before the program ended/);
  assert.strictEqual(shown.errorlevel, '-1');
}

const ending = (page) => page.evaluate(() => ({
  ending: document.getElementById('ending').textContent,
  errorlevel: document.getElementById('ending').dataset.errorlevel,
}));

// Stop at a key wait (by veldor-sim's escape key, Ctrl-]), and by the
// button in the middle of the long poll of stuck-busy.toml.
async function checkStop(opts, page) {
  await runOnPage(page, { machine: 'healthy', tail: FOUR_DRIVES, button: 'run' });
  await waitForState(page, ['key-wait']);
  await page.focus('#screen');
  await page.keyboard.down('Control');
  await page.keyboard.press(']');
  await page.keyboard.up('Control');
  await waitForState(page, ['ended']);
  stoppedEnding(await ending(page));
  const png = path.join(opts.work, 'stop-at-key-wait.png');
  veldorSim(opts, { machine: path.join(opts.machines, 'healthy.toml'), tail: FOUR_DRIVES, keys: '', png });
  samePicture(await canvasPixels(page), png, 'stopped at the key wait');

  // stuck-busy.toml: the worker polls a busy drive 2^32 times before the
  // status screen, and the page still answers.
  await page.select('#machine', 'stuck-busy');
  await page.click('#run');
  await new Promise((resolve) => setTimeout(resolve, 1000));
  assert.strictEqual(await page.evaluate(() => document.body.dataset.state), 'running');
  await page.click('#stop');
  await waitForState(page, ['ended']);
  stoppedEnding(await ending(page));
  // The screen stays as the poll left it.
  assert.notStrictEqual(await page.evaluate(() => document.body.dataset.screens), '0');
}

function get(port, target, method = 'GET') {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: '127.0.0.1', port, path: target, method }, (response) => {
      let body = '';
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, body,
                                         type: response.headers['content-type'] }));
    });
    request.on('error', reject);
    request.end();
  });
}

// The server listens on 127.0.0.1 alone and gives nothing outside its folder.
async function checkServer(opts) {
  const folder = fs.mkdtempSync(path.join(opts.work, 'served-'));
  const page = path.join(folder, 'page');
  fs.mkdirSync(page);
  fs.writeFileSync(path.join(page, 'index.html'), 'the page');
  fs.writeFileSync(path.join(folder, 'outside.js'), 'not to be served');
  fs.symlinkSync(path.join(folder, 'outside.js'), path.join(page, 'link.js'));
  const { server, port } = await listen(page);
  try {
    assert.strictEqual(server.address().address, '127.0.0.1');
    for (const target of ['/', '/index.html']) {
      const answer = await get(port, target);
      assert.deepStrictEqual([answer.status, answer.body], [200, 'the page'], target);
      assert.match(answer.type, /^text\/html/);
    }
    for (const target of ['/../outside.js', '/%2e%2e/outside.js', '/..%2foutside.js',
                          '/link.js', '/missing.js', '/%zz', '//etc/passwd']) {
      const answer = await get(port, target);
      assert.strictEqual(answer.status, 404, target);
      assert.doesNotMatch(answer.body, /not to be served/, target);
    }
    assert.strictEqual((await get(port, '/index.html', 'POST')).status, 405);
  } finally {
    server.close();
  }
}

// The page's files together, as served.
function checkSize(opts) {
  const files = fs.readdirSync(opts.page);
  const total = files.reduce((sum, file) => sum + fs.statSync(path.join(opts.page, file)).size, 0);
  assert.deepStrictEqual(files.sort(), ['index.html', 'veldor.js', 'veldor.wasm']);
  assert.ok(total <= PAGE_LIMIT_BYTES, `the page is ${total} bytes, over ${PAGE_LIMIT_BYTES}`);
}

async function main() {
  const opts = options();
  if (opts.case === 'size') return checkSize(opts);
  if (opts.case === 'server') return checkServer(opts);
  const checks = {
    blink: checkBlink, 'broken-machine': checkBrokenMachine, 'large-machine': checkLargeMachine,
    stop: checkStop,
  };
  const check = RUNS[opts.case] ? (page) => checkRun(opts, page, opts.case)
    : checks[opts.case] ? (page) => checks[opts.case](opts, page)
      : null;
  if (!check) throw new Error(`no case ${opts.case}`);
  await withPage(opts.page, async (page, address, requests, errors) => {
    await openPage(page, address);
    await check(page);
    requestsStayedHome(requests);
    assert.deepStrictEqual(errors, [], 'the page reported errors');
  });
}

main().then(() => console.log('passed')).catch((error) => {
  console.error(error.stack || String(error));
  process.exitCode = 1;
});
