#!/usr/bin/env node
// Serves the page's folder on 127.0.0.1 only: node serve.js FOLDER [PORT].
// Port 0 or none takes a free one. Prints the address when it listens.
// Only files inside FOLDER are served; anything else is 404.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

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
    const type = TYPES[path.extname(file)];
    if (!file.startsWith(root + path.sep) || !type || !fs.statSync(file).isFile()) {
      return refuse(404);
    }
    response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-cache' });
    if (request.method === 'HEAD') return response.end();
    fs.createReadStream(file).pipe(response);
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
