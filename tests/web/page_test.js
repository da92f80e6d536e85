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
const zlib = require('zlib');
const { withPage, requestsStayedHome, listen, wireBytes } = require('./browser.js');
const { readPalettePng } = require('./png.js');

const FOUR_DRIVES = 'p1615 p21024 s1820 s2969';
const PAGE_LIMIT_BYTES = 1.5 * 1024 * 1024;
// What the first screen may cost on the wire, compressed.
const FIRST_SCREEN_WIRE_LIMIT = 300 * 1024;
const PHONE = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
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
  return keys.map((key) => SCREEN_KEYS[key] || key).map((key) => KEY_CODES[key] || key).join('');
}

// Standard output as the page shows it: a line break for each CR LF, the
// PC's characters (these runs write ASCII alone).
function outputText(bytes) {
  assert.ok(bytes.every((byte) => byte < 0x80), 'the output holds more than ASCII');
  return Buffer.from(bytes).toString('latin1').replace(/\r\n/g, '\n');
}

async function shownOutput(page) {
  return page.evaluate(() => ({
    bytes: document.getElementById('output').dataset.bytes,
    text: document.getElementById('output').textContent,
  }));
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

async function runOnPage(page, { machine, tail, button, redirected = false }) {
  await page.select('#machine', machine);
  await page.$eval('#redirected', (box, on) => { box.checked = on; }, redirected);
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

// A run: the page and veldor-sim on the same machine, command line and keys
// (a key of the form #id is the page's on-screen key of that id).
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
  // The page's own keys, for a phone.
  'screen-keys': { machine: 'healthy', tail: FOUR_DRIVES, button: 'run',
                   keys: ['#key-space', '#key-enter'] },
  'slash-s': { machine: 'spin-down', tail: '/S', button: 'run-s', keys: ['Enter'] },
  // Mode 7: the screen is in the monochrome adapter's memory at B000.
  monochrome: { machine: 'monochrome', tail: FOUR_DRIVES, button: 'run', keys: ['Enter'] },
  // Standard output to a file: the log, a line for each report.
  redirected: { machine: 'drive-fault', tail: FOUR_DRIVES, button: 'run', keys: ['Enter'],
                redirected: true },
};

// The keys as --keys writes them; the page's own keys give ENTER and SPACE.
const SCREEN_KEYS = { '#key-enter': 'Enter', '#key-space': 'Space' };

async function checkRun(opts, page, name) {
  const run = RUNS[name];
  const machineFile = path.join(opts.machines, `${run.machine}.toml`);
  const sim = (keys, files) => veldorSim(opts, {
    machine: machineFile, tail: run.tail, keys: keysWritten(keys),
    redirect: run.redirected ? files.log : null, output: files.output, png: files.png,
  });
  await runOnPage(page, run);
  for (let typed = 0; ; ++typed) {
    const state = await waitForState(page, ['key-wait', 'ended']);
    const files = {
      png: path.join(opts.work, `${name}-${typed}.png`),
      output: path.join(opts.work, `${name}-${typed}.out`),
      log: path.join(opts.work, `${name}-${typed}.log`),
    };
    const done = sim(run.keys.slice(0, typed), files);
    samePicture(await canvasPixels(page), files.png, `${name} after ${typed} keys`);
    // Standard output as far as the program wrote it: at each key wait too.
    const written = Array.from(fs.readFileSync(run.redirected ? files.log : files.output));
    const shown = await shownOutput(page);
    assert.strictEqual(shown.bytes, written.join(','), `${name}: the standard output after ${typed} keys`);
    assert.strictEqual(shown.text, outputText(written), `${name}: the output as shown`);
    if (typed === run.keys.length) {
      assert.strictEqual(state, 'ended', `${name}: the run goes on after the last key`);
      const ending = await page.evaluate(() => ({
        errorlevel: document.getElementById('ending').dataset.errorlevel,
        text: document.getElementById('ending').textContent,
      }));
      assert.strictEqual(Number(ending.errorlevel), done.status, `${name}: the errorlevel differs`);
      assert.match(ending.text, new RegExp(`^Errorlevel ${done.status}: \\S`));
      // No drive of these runs holds the program up in a long poll.
      assert.strictEqual(await page.evaluate(() => document.body.dataset.longPolls), '0',
                         `${name}: the page told of a drive that stays busy`);
      break;
    }
    assert.strictEqual(state, 'key-wait', `${name}: the run ended after ${typed} keys`);
    const key = run.keys[typed];
    if (SCREEN_KEYS[key]) {
      await page.click(key);
    } else {
      await page.focus('#screen');
      await page.keyboard.press(key);
    }
  }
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

// veldor-sim's error line for a machine file of this name and text, without
// its own name in front: the page says it in its own words.
function simRefusal(opts, name, text) {
  const folder = fs.mkdtempSync(path.join(opts.work, 'refused-'));
  fs.writeFileSync(path.join(folder, name), text);
  const sim = veldorSim(opts, { machine: name, tail: FOUR_DRIVES, keys: '', cwd: folder });
  assert.strictEqual(sim.status, 65, `veldor-sim takes ${name}`);
  return sim.stderr.trim().replace(/^veldor-sim: /, '');
}

async function refusedRun(page) {
  await waitForState(page, ['ended']);
  return page.evaluate(() => ({
    ending: document.getElementById('ending').textContent,
    screens: document.body.dataset.screens,
    output: document.getElementById('output').textContent,
  }));
}

// A machine file that veldor-sim refuses is refused by the page with the
// same reason, under the name the text has, and nothing runs: a text pasted
// into the box, and a file loaded from the user's disk with a NUL in it.
// A command line too long for a DOS command tail is refused, not cut.
async function checkRefused(opts, page) {
  const broken = '[primary]\nbus = "normal"\n\n[primary.master]\ncylinders = "many"\n';
  await page.select('#machine', 'healthy');
  await page.$eval('#machine-text', (box, text) => { box.value = text; }, broken);
  await page.click('#run');
  const pasted = await refusedRun(page);
  const reason = simRefusal(opts, 'pasted.toml', broken);
  assert.match(reason, /^pasted\.toml:5: /);
  assert.deepStrictEqual(pasted, { ending: `VELDOR does not run: ${reason}`, screens: '0', output: '' });

  // A NUL in the middle of a machine that is whole without what follows it.
  const healthy = fs.readFileSync(path.join(opts.machines, 'healthy.toml'), 'latin1');
  const withNul = `${healthy}\n\0[secondary]\n`;
  const file = path.join(opts.work, 'mine.toml');
  fs.writeFileSync(file, withNul, 'latin1');
  const chooser = await page.$('#machine-file');
  await chooser.uploadFile(file);
  await page.waitForFunction((length) => document.getElementById('machine-text').value.length === length,
                             { timeout: MAX_WAIT_MS }, withNul.length);
  await page.click('#run');
  const loaded = await refusedRun(page);
  assert.deepStrictEqual(loaded, { ending: `VELDOR does not run: ${simRefusal(opts, 'mine.toml', withNul)}`,
                                   screens: '0', output: '' });

  await runOnPage(page, { machine: 'healthy', tail: 'p1615 '.repeat(22), button: 'run' });
  const tooLong = await refusedRun(page);
  assert.strictEqual(tooLong.ending, 'VELDOR does not run: The command line is a DOS command ' +
                                     'tail of at most 127 characters; this one has 132.');
  assert.strictEqual(tooLong.screens, '0');
}

const ending = (page) => page.evaluate(() => ({
  ending: document.getElementById('ending').textContent,
  errorlevel: document.getElementById('ending').dataset.errorlevel,
}));

async function stoppedWith(page, words) {
  await waitForState(page, ['ended']);
  assert.deepStrictEqual(await ending(page), {
    ending: `Stopped by ${words} before VELDOR ended: the screen stays as it was.`, errorlevel: '-1',
  });
}

// Stop at a key wait (by veldor-sim's escape key, Ctrl-]), between two key
// waits, and by the button in the middle of the long poll of
// stuck-busy.toml, where the page says what the program waits for.
async function checkStop(opts, page) {
  const healthy = path.join(opts.machines, 'healthy.toml');
  await runOnPage(page, { machine: 'healthy', tail: FOUR_DRIVES, button: 'run' });
  await waitForState(page, ['key-wait']);
  await page.focus('#screen');
  await page.keyboard.down('Control');
  await page.keyboard.press(']');
  await page.keyboard.up('Control');
  await stoppedWith(page, 'Ctrl-]');
  const png = path.join(opts.work, 'stop-at-key-wait.png');
  veldorSim(opts, { machine: healthy, tail: FOUR_DRIVES, keys: '', png });
  samePicture(await canvasPixels(page), png, 'stopped at the key wait');

  // SPACE, then Stop before the program reaches its next key wait: the run
  // stops there, with the blank screen that SPACE gave.
  await runOnPage(page, { machine: 'healthy', tail: FOUR_DRIVES, button: 'run' });
  await waitForState(page, ['key-wait']);
  await page.focus('#screen');
  await page.keyboard.press('Space');
  await page.click('#stop');
  await stoppedWith(page, 'the Stop button');
  const blank = path.join(opts.work, 'stop-between-waits.png');
  veldorSim(opts, { machine: healthy, tail: FOUR_DRIVES, keys: ' ', png: blank });
  samePicture(await canvasPixels(page), blank, 'stopped between two key waits');

  // stuck-busy.toml: the worker polls a busy drive 2^32 times before the
  // status screen, the page says so, and still answers.
  await page.select('#machine', 'stuck-busy');
  await page.click('#run');
  await page.waitForFunction(() => /waits for the drive/.test(document.getElementById('ending').textContent),
                             { timeout: MAX_WAIT_MS });
  assert.strictEqual(await page.evaluate(() => document.body.dataset.state), 'running');
  assert.strictEqual((await ending(page)).ending,
                     'VELDOR is running: it waits for the drive at p2 (status port 1F7h), which ' +
                     'stays busy for 4,294,967,295 more reads.');
  await page.click('#stop');
  await stoppedWith(page, 'the Stop button');
  // The screen stays as the poll left it.
  assert.notStrictEqual(await page.evaluate(() => document.body.dataset.screens), '0');
}

// Choosing a machine ends the run there is, clears its screen, output and
// ending, and offers the command line that the machine's notes give.
async function checkChooseMachine(opts, page) {
  const offered = [
    ['compact-flash', '/I'],
    ['dosbox-x-two-disks', 'p11024 s1820'],
    ['spin-down', '/S'],
    ['286', 'p1615'],
  ];
  for (const [machine, line] of offered) {
    await page.select('#machine', 'healthy');
    await page.click('#run');
    await waitForState(page, ['key-wait']);
    await page.select('#machine', machine);
    const shown = await page.evaluate(() => ({
      line: document.getElementById('command-line').value,
      state: document.body.dataset.state,
      screens: document.body.dataset.screens,
      drawn: document.getElementById('screen').dataset.drawn || null,
      output: document.getElementById('output').textContent,
      ending: document.getElementById('ending').textContent,
      stop: document.getElementById('stop').disabled,
    }));
    assert.deepStrictEqual(shown, { line, state: 'ended', screens: '0', drawn: null, output: '',
                                    ending: '', stop: true }, machine);
    const black = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      return data.every((value, at) => (at % 4 === 3 ? value === 255 : value === 0));
    });
    assert.ok(black, `${machine}: the last run's screen stays on the canvas`);
  }
}
function get(port, target, { method = 'GET', headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: '127.0.0.1', port, path: target, method, headers },
                                 (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => {
        const bytes = Buffer.concat(chunks);
        resolve({ status: response.statusCode, bytes, body: bytes.toString('latin1'),
                  headers: response.headers, type: response.headers['content-type'] });
      });
    });
    request.on('error', reject);
    request.end();
  });
}

// The server listens on 127.0.0.1 alone and gives nothing outside its
// folder; it answers a request for a version the browser holds with 304,
// and sends brotli or gzip to a browser that takes it.
async function checkServer(opts) {
  const folder = fs.mkdtempSync(path.join(opts.work, 'served-'));
  const page = path.join(folder, 'page');
  fs.mkdirSync(page);
  fs.writeFileSync(path.join(page, 'index.html'), 'the page');
  const script = 'const text = "' + 'a script that compresses well '.repeat(200) + '";\n';
  fs.writeFileSync(path.join(page, 'veldor.js'), script);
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
    assert.strictEqual((await get(port, '/index.html', { method: 'POST' })).status, 405);

    const encodings = [
      ['identity', undefined, (bytes) => bytes],
      ['gzip', 'gzip', zlib.gunzipSync],
      ['gzip;q=0, br', 'br', zlib.brotliDecompressSync],
      ['gzip, deflate, br', 'br', zlib.brotliDecompressSync],
    ];
    for (const [accepted, sent, decode] of encodings) {
      const headers = { 'Accept-Encoding': accepted };
      const first = await get(port, '/veldor.js', { headers });
      assert.strictEqual(first.headers['content-encoding'], sent, accepted);
      assert.strictEqual(decode(first.bytes).toString(), script, accepted);
      assert.ok(first.headers.etag, `${accepted}: no validator`);
      const again = await get(port, '/veldor.js',
                              { headers: { ...headers, 'If-None-Match': first.headers.etag } });
      assert.deepStrictEqual([again.status, again.bytes.length], [304, 0], accepted);
    }
    // A file that changed is sent again.
    const before = await get(port, '/veldor.js');
    fs.writeFileSync(path.join(page, 'veldor.js'), script + '// changed\n');
    const changed = await get(port, '/veldor.js', { headers: { 'If-None-Match': before.headers.etag } });
    assert.strictEqual(changed.status, 200);
  } finally {
    server.close();
  }
}

// The page's downloads: veldor.js and veldor.wasm once for the first
// screen (the worker takes the compiled program from the page), within the
// limit on the wire, and no program bytes for a Run after it.
async function checkDownloads(opts, page, requests) {
  const sent = (file, status) => requests.server.answers
    .filter((answer) => answer.path === `/${file}` && answer.status === status).length;
  const program = ['veldor.js', 'veldor.wasm'];
  assert.deepStrictEqual(program.map((file) => sent(file, 200)), [1, 1], 'the first screen');
  const firstScreen = wireBytes(requests);
  assert.ok(firstScreen <= FIRST_SCREEN_WIRE_LIMIT,
            `the first screen took ${firstScreen} bytes on the wire, over ${FIRST_SCREEN_WIRE_LIMIT}`);
  await page.click('#run');
  await waitForState(page, ['key-wait']);
  assert.deepStrictEqual(program.map((file) => sent(file, 200)), [1, 1], 'a second Run');
}

// A phone: the page fits 390 px without scrolling sideways, the lines of
// /? among it. Wide, the screen stays where it is whatever the length of
// the machine's notes.
async function checkLayout(opts, page, requests, address) {
  const layout = () => page.evaluate(() => ({
    width: document.documentElement.scrollWidth,
    screen: document.getElementById('screen').getBoundingClientRect().left,
    output: document.getElementById('output').scrollWidth - document.getElementById('output').clientWidth,
  }));
  await page.setViewport(PHONE);
  await page.goto(address);
  await waitForState(page, ['key-wait']);
  await page.click('#run-help');
  await waitForState(page, ['key-wait']);
  const phone = await layout();
  assert.ok(phone.width <= PHONE.width, `the page is ${phone.width} px wide`);
  assert.strictEqual(phone.output, 0, 'the lines of /? run out of the output pane');

  await page.setViewport({ width: 1280, height: 800 });
  const lefts = [];
  for (const machine of ['healthy', 'qemu-no-disks', 'cdrom-secondary-master', 'spin-down']) {
    await page.select('#machine', machine);
    lefts.push((await layout()).screen);
  }
  assert.ok(lefts.every((left) => left === lefts[0]), `the screen moves: ${lefts.join(', ')}`);
}

// A run's address: the machine (a name of machines/, or the edited text)
// and the command line. Opening it shows that run.
async function checkAddress(opts, page, requests, address) {
  const cases = [
    { machine: 'compact-flash', tail: '/I', edit: null },
    { machine: 'healthy', tail: 'p1615', edit: (text) => text.replace('cylinders = 2000', 'cylinders = 900') },
  ];
  for (const { machine, tail, edit } of cases) {
    await page.select('#machine', machine);
    let text = fs.readFileSync(path.join(opts.machines, `${machine}.toml`), 'utf8');
    if (edit) {
      text = edit(text);
      await page.$eval('#machine-text', (box, edited) => { box.value = edited; }, text);
    }
    await page.$eval('#command-line', (input, line) => { input.value = line; }, tail);
    await page.click('#run');
    await waitForState(page, ['key-wait', 'ended']);
    const runAddress = await page.evaluate(() => location.href);
    await page.goto('about:blank');
    await page.goto(runAddress);
    await page.waitForFunction(() => document.body.dataset.runs === '1', { timeout: MAX_WAIT_MS });
    await waitForState(page, ['key-wait', 'ended']);
    const shown = await page.evaluate(() => ({
      text: document.getElementById('machine-text').value,
      line: document.getElementById('command-line').value,
    }));
    assert.deepStrictEqual(shown, { text, line: tail }, runAddress);
    const file = path.join(opts.work, `address-${machine}.toml`);
    fs.writeFileSync(file, text);
    const png = path.join(opts.work, `address-${machine}.png`);
    veldorSim(opts, { machine: file, tail, keys: '', png });
    samePicture(await canvasPixels(page), png, `the run of ${runAddress}`);
  }

  // An address of a machine the page does not have runs nothing, and says so.
  await page.goto('about:blank');
  await page.goto(`${address}#machine=nonesuch&line=p1615`);
  await page.waitForFunction(() => document.body.dataset.painter === 'ready', { timeout: MAX_WAIT_MS });
  assert.deepStrictEqual(await page.evaluate(() => ({
    runs: document.body.dataset.runs || null,
    ending: document.getElementById('ending').textContent,
  })), { runs: null, ending: 'The address names a machine that the page does not have: ' +
                             'nonesuch.toml. Choose one above.' });
}

// The DOS manual, beside the page.
async function checkManual(opts, page) {
  await Promise.all([page.waitForNavigation(), page.click('a[href="VELDOR.TXT"]')]);
  const manual = await page.evaluate(() => document.body.innerText);
  const source = fs.readFileSync(path.join(opts.machines, '..', 'release', 'VELDOR.TXT.in'), 'latin1');
  assert.strictEqual(manual.split('\n')[0], source.split('\n')[0].trim());
}

// The page's files together, as served.
function checkSize(opts) {
  const files = fs.readdirSync(opts.page);
  const total = files.reduce((sum, file) => sum + fs.statSync(path.join(opts.page, file)).size, 0);
  assert.deepStrictEqual(files.sort(), ['VELDOR.TXT', 'index.html', 'veldor.js', 'veldor.wasm']);
  assert.ok(total <= PAGE_LIMIT_BYTES, `the page is ${total} bytes, over ${PAGE_LIMIT_BYTES}`);
}

async function main() {
  const opts = options();
  if (opts.case === 'size') return checkSize(opts);
  if (opts.case === 'server') return checkServer(opts);
  const checks = {
    blink: checkBlink, refused: checkRefused, 'large-machine': checkLargeMachine,
    stop: checkStop, 'choose-machine': checkChooseMachine, downloads: checkDownloads,
    layout: checkLayout, address: checkAddress, manual: checkManual,
  };
  const check = RUNS[opts.case] ? (page) => checkRun(opts, page, opts.case)
    : checks[opts.case] ? (page, requests, address) => checks[opts.case](opts, page, requests, address)
      : null;
  if (!check) throw new Error(`no case ${opts.case}`);
  await withPage(opts.page, async (page, address, requests, errors) => {
    await openPage(page, address);
    await check(page, requests, address);
    requestsStayedHome(requests);
    assert.deepStrictEqual(errors, [], `the page reported errors: ${errors.join(' / ')}`);
  });
}

main().then(() => console.log('passed')).catch((error) => {
  console.error(error.stack || String(error));
  process.exitCode = 1;
});
