#!/usr/bin/env node
// Serves the page's folder on 127.0.0.1 only: node serve.js FOLDER [PORT].
// Port 0 or none takes a free one. Prints the address when it listens.
// Only files inside FOLDER are served; anything else is 404. Each answer
// has a validator (ETag), so that a browser asks again with If-None-Match
// and gets 304 without the bytes; a browser that accepts brotli or gzip
// gets the file compressed.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};

// The encodings offered, best first, with how to make them.
const ENCODINGS = [
  ['br', (bytes) => zlib.brotliCompressSync(bytes, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 9 } })],
  ['gzip', (bytes) => zlib.gzipSync(bytes, { level: 9 })],
];

// The encoding the request's Accept-Encoding takes first from ours, or null.
function chosenEncoding(request) {
  const accepted = new Map();
  for (const part of (request.headers['accept-encoding'] || '').split(',')) {
    const [name, ...parameters] = part.trim().split(';');
    const quality = parameters.map((p) => /^\s*q=([\d.]+)\s*$/.exec(p)).find(Boolean);
    accepted.set(name.trim().toLowerCase(), quality ? Number(quality[1]) : 1);
  }
  return ENCODINGS.find(([name]) => (accepted.get(name) || 0) > 0) || null;
}

// The file's bytes and their compressed forms, made once for each version
// of the file (its size and time).
const made = new Map();
function representations(file) {
  const stat = fs.statSync(file);
  const version = `${stat.size}-${stat.mtimeMs}`;
  let entry = made.get(file);
  if (!entry || entry.version !== version) {
    const bytes = fs.readFileSync(file);
    const hash = crypto.createHash('sha256').update(bytes).digest('base64url').slice(0, 22);
    entry = { version, hash, bytes, encoded: new Map() };
    made.set(file, entry);
  }
  return entry;
}

// If-None-Match: does it name this tag (or any)?
function stillFresh(request, tag) {
  const asked = request.headers['if-none-match'];
  if (!asked) return false;
  return asked.trim() === '*' ||
         asked.split(',').map((given) => given.trim().replace(/^W\//, '')).includes(tag);
}

function serve(folder, port, onListening) {
  const root = fs.realpathSync(folder);
  const server = http.createServer((request, response) => {
    const refuse = (status) => {
      response.writeHead(status, { 'Content-Type': 'text/plain' });
      response.end(status === 405 ? 'only GET\n' : 'not found\n');
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') return refuse(405);
    let wanted;
    try {
      wanted = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch {
      return refuse(404);
    }
    if (wanted.endsWith('/')) wanted += 'index.html';
    // The real path must still be inside the folder: no "..", no links out.
    let file;
    try {
      file = fs.realpathSync(path.join(root, path.normalize(wanted)));
    } catch {
      return refuse(404);
    }
    const type = TYPES[path.extname(file).toLowerCase()];
    if (!file.startsWith(root + path.sep) || !type || !fs.statSync(file).isFile()) {
      return refuse(404);
    }
    const entry = representations(file);
    const encoding = chosenEncoding(request);
    let body = entry.bytes;
    const headers = { 'Content-Type': type, 'Cache-Control': 'no-cache', Vary: 'Accept-Encoding' };
    if (encoding) {
      const [name, encode] = encoding;
      if (!entry.encoded.has(name)) entry.encoded.set(name, encode(entry.bytes));
      body = entry.encoded.get(name);
      headers['Content-Encoding'] = name;
    }
    // Each form of the file has a tag of its own.
    headers.ETag = `"${entry.hash}${encoding ? '-' + encoding[0] : ''}"`;
    if (stillFresh(request, headers.ETag)) {
      response.writeHead(304, { ETag: headers.ETag, 'Cache-Control': 'no-cache', Vary: 'Accept-Encoding' });
      return response.end();
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  server.listen(port, '127.0.0.1', () => onListening(server, server.address().port));
  return server;
}

module.exports = { serve };

if (require.main === module) {
  const [folder, port = '0'] = process.argv.slice(2);
  if (!folder || !/^\d+$/.test(port)) {
    console.error('usage: serve.js FOLDER [PORT]');
    process.exit(64);
  }
  serve(folder, Number(port), (server, listening) => {
    console.log(`VELDOR's page: http://127.0.0.1:${listening}/  (Ctrl-C stops the server)`);
  }).on('error', (error) => {
    console.error(`serve.js: ${error.message}`);
    process.exit(69);
  });
}
