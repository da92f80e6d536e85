// How long the web page takes from the start of loading to its first
// screen: the default run's status screen at its key wait, drawn on the
// canvas. node first_screen_bench.js PAGE_FOLDER [LOADS]
'use strict';
const { withPage, requestsStayedHome } = require('./browser.js');

const [folder, loads = '5'] = process.argv.slice(2);

async function main() {
  const times = [];
  await withPage(folder, async (page, address, requests) => {
    for (let load = 0; load < Number(loads); ++load) {
      await page.goto(address);
      await page.waitForFunction(() => document.body.dataset.state === 'key-wait' &&
                                        document.getElementById('screen').dataset.drawn ===
                                        document.body.dataset.screens, { polling: 'raf' });
      times.push(await page.evaluate(() => performance.now()));
    }
    requestsStayedHome(requests);
  });
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`The web page's first screen: ${median.toFixed(0)} ms after loading starts ` +
              `(median of ${times.length} loads, ${times[0].toFixed(0)} to ` +
              `${times[times.length - 1].toFixed(0)} ms)`);
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exitCode = 1;
});
