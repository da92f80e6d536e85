// What the web page costs a visitor, printed as figures (no test):
//   node first_screen_bench.js PAGE_FOLDER [LOADS] [VELDOR_SIM]
// - the time from the start of loading to the first screen (the default
//   run's status screen at its key wait, drawn), the median of LOADS loads;
// - the bytes on the wire for that first screen, and for a second Run;
// - the 2^32-read poll of stuck-busy.toml: how long the page takes from Run
//   to the status screen, beside veldor-sim's time for the same run (given
//   VELDOR_SIM), and their ratio.
'use strict';
const childProcess = require('child_process');
const path = require('path');
const { withPage, requestsStayedHome, wireBytes } = require('./browser.js');

const [folder, loads = '5', veldorSim] = process.argv.slice(2);
const FOUR_DRIVES = 'p1615 p21024 s1820 s2969';
const MACHINES = path.join(__dirname, '..', '..', 'machines');

const atFirstScreen = () => document.body.dataset.state === 'key-wait' &&
  document.getElementById('screen').dataset.drawn === document.body.dataset.screens;
const WAIT = { polling: 'raf', timeout: 0 };

function simSeconds() {
  const started = process.hrtime.bigint();
  childProcess.spawnSync(veldorSim, ['--machine', path.join(MACHINES, 'stuck-busy.toml'),
                                     '--tail', FOUR_DRIVES, '--keys', '']);
  return Number(process.hrtime.bigint() - started) / 1e9;
}

async function main() {
  const times = [];
  let firstBytes = 0;
  let secondRunBytes = 0;
  let pageSeconds = 0;
  await withPage(folder, async (page, address, requests) => {
    for (let load = 0; load < Number(loads); ++load) {
      const before = wireBytes(requests);
      await page.goto(address);
      await page.waitForFunction(atFirstScreen, WAIT);
      times.push(await page.evaluate(() => performance.now()));
      if (load === 0) firstBytes = wireBytes(requests) - before;
    }
    const beforeRun = wireBytes(requests);
    await page.click('#run');
    await page.waitForFunction(atFirstScreen, WAIT);
    secondRunBytes = wireBytes(requests) - beforeRun;

    await page.select('#machine', 'stuck-busy');
    await page.$eval('#command-line', (input, line) => { input.value = line; }, FOUR_DRIVES);
    const started = Date.now();
    await page.click('#run');
    await page.waitForFunction(atFirstScreen, WAIT);
    pageSeconds = (Date.now() - started) / 1000;
    requestsStayedHome(requests);
  });
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`The web page's first screen: ${median.toFixed(0)} ms after loading starts ` +
              `(median of ${times.length} loads, ${times[0].toFixed(0)} to ` +
              `${times[times.length - 1].toFixed(0)} ms)`);
  console.log(`The web page on the wire: ${(firstBytes / 1024).toFixed(0)} KB for the first ` +
              `screen, ${secondRunBytes} bytes for a second Run`);
  let poll = `The stuck-busy poll (2^32 status reads): ${pageSeconds.toFixed(1)} s in the page`;
  if (veldorSim) {
    const sim = simSeconds();
    poll += `, ${sim.toFixed(1)} s in veldor-sim: ${(pageSeconds / sim).toFixed(2)} times`;
  }
  console.log(poll);
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exitCode = 1;
});
