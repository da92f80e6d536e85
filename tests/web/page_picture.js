// The README's picture of the web page: the default run at its key wait.
// node page_picture.js PAGE_FOLDER OUT.png
'use strict';
const { withPage } = require('./browser.js');

const [folder, out] = process.argv.slice(2);

withPage(folder, async (page, address) => {
  await page.setViewport({ width: 1280, height: 720 });
  await page.goto(address);
  await page.waitForFunction(() => document.body.dataset.state === 'key-wait' &&
                                    document.getElementById('screen').dataset.drawn ===
                                    document.body.dataset.screens, { polling: 'raf' });
  await page.screenshot({ path: out, fullPage: true });
}).catch((error) => {
  console.error(error.stack || String(error));
  process.exitCode = 1;
});
