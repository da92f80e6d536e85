// Debian's chromium, headless, with the page served on 127.0.0.1 from its
// folder. Every request the page makes is checked: one for anything but
// 127.0.0.1 is refused and fails the case.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
require('../support/npm_packages.js').exitUnlessInstalled(__dirname, 'puppeteer-core');
const puppeteer = require('puppeteer-core');
const { serve } = require('../../web/serve.js');

// The chromium on PATH (Debian's package); puppeteer-core downloads none.
function findChromium() {
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(folder, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('chromium is not on PATH (Debian package chromium)');
}

function chromiumArguments(profile) {
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`,
    // Names other than 127.0.0.1 resolve to nothing, should anything try.
    '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
  ];
  // Chromium's sandbox does not run as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return args;
}

// The server counts what it sent on every connection (server.sockets) and
// keeps each answer's path and status (server.answers).
function listen(folder) {
  return new Promise((resolve, reject) => {
    const server = serve(folder, 0, (listening, port) => resolve({ server: listening, port }));
    server.sockets = new Set();
    server.answers = [];
    server.on('connection', (socket) => server.sockets.add(socket));
    server.on('request', (request, response) => {
      response.on('finish', () => server.answers.push({ path: request.url, status: response.statusCode }));
    });
    server.on('error', reject);
  });
}

// Starts the server and the browser; `use(page, address, requests)` gets a
// page that has not loaded anything yet. Everything is ended after it.
async function withPage(folder, use) {
  const { server, port } = await listen(folder);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'veldor-chromium-'));
  let browser = null;
  try {
    browser = await puppeteer.launch({
      executablePath: findChromium(),
      headless: false,  // --headless is among the arguments, as given
      ignoreDefaultArgs: true,
      args: chromiumArguments(profile),
      pipe: true,
    });
    const page = await browser.newPage();
    const requests = { seen: [], elsewhere: [], server };
    const session = await page.createCDPSession();
    // The browser's own record of every request, the worker's among them.
    await session.send('Network.enable');
    session.on('Network.requestWillBeSent', ({ request }) => requests.seen.push(request.url));
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      const url = new URL(request.url());
      if (url.protocol === 'data:' || url.protocol === 'blob:' || url.hostname === '127.0.0.1') {
        request.continue();
      } else {
        requests.elsewhere.push(request.url());
        request.abort();
      }
    });
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('console', (message) => {
      // The browser asks for /favicon.ico by itself beside a plain text (the
      // manual), and the server has none: not the page's error.
      const own = !/\/favicon\.ico$/.test(message.location().url || '');
      if (message.type() === 'error' && own) errors.push(message.text());
    });
    await use(page, `http://127.0.0.1:${port}/`, requests, errors);
  } finally {
    if (browser) await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// Every request went to 127.0.0.1.
function requestsStayedHome(requests) {
  const elsewhere = requests.elsewhere.concat(
    requests.seen.filter((url) => {
      const parsed = new URL(url);
      return parsed.protocol !== 'data:' && parsed.protocol !== 'blob:' &&
             parsed.hostname !== '127.0.0.1';
    }));
  if (elsewhere.length > 0) throw new Error(`requests left 127.0.0.1: ${elsewhere.join(', ')}`);
  if (requests.seen.length === 0) throw new Error('no request was seen at all');
}

// The bytes the server sent the page and its worker so far, headers and
// bodies as they went on the wire.
function wireBytes(requests) {
  let sent = 0;
  for (const socket of requests.server.sockets) sent += socket.bytesWritten;
  return sent;
}

module.exports = { withPage, requestsStayedHome, listen, wireBytes };
