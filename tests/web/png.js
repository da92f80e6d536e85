// Reads the palette PNG files that veldor-sim --png writes into RGBA bytes.
'use strict';
const fs = require('fs');
const zlib = require('zlib');

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const PALETTE_COLOUR = 3;

function paeth(left, up, upLeft) {
  const estimate = left + up - upLeft;
  const toLeft = Math.abs(estimate - left);
  const toUp = Math.abs(estimate - up);
  const toUpLeft = Math.abs(estimate - upLeft);
  if (toLeft <= toUp && toLeft <= toUpLeft) return left;
  return toUp <= toUpLeft ? up : upLeft;
}

// Undoes each row's filter (the bytes of a pixel: 1 for palette images).
function unfilter(data, rowBytes, height) {
  const rows = Buffer.alloc(rowBytes * height);
  for (let y = 0; y < height; ++y) {
    const type = data[y * (rowBytes + 1)];
    const line = data.subarray(y * (rowBytes + 1) + 1, (y + 1) * (rowBytes + 1));
    for (let x = 0; x < rowBytes; ++x) {
      const left = x > 0 ? rows[y * rowBytes + x - 1] : 0;
      const up = y > 0 ? rows[(y - 1) * rowBytes + x] : 0;
      const upLeft = x > 0 && y > 0 ? rows[(y - 1) * rowBytes + x - 1] : 0;
      const predictors = [0, left, up, (left + up) >> 1, paeth(left, up, upLeft)];
      if (type >= predictors.length) throw new Error(`unknown PNG filter ${type}`);
      rows[y * rowBytes + x] = (line[x] + predictors[type]) & 0xff;
    }
  }
  return rows;
}

function readPalettePng(file) {
  const bytes = fs.readFileSync(file);
  if (!bytes.subarray(0, 8).equals(SIGNATURE)) throw new Error(`${file}: not a PNG file`);
  let width = 0, height = 0, depth = 0, palette = null;
  const compressed = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      if (body[9] !== PALETTE_COLOUR || body[12] !== 0) {
        throw new Error(`${file}: not a palette PNG without interlacing`);
      }
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      compressed.push(body);
    }
    at += 12 + length;
  }
  const rowBytes = Math.ceil((width * depth) / 8);
  const rows = unfilter(zlib.inflateSync(Buffer.concat(compressed)), rowBytes, height);
  const rgba = Buffer.alloc(width * height * 4);
  const perByte = 8 / depth;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const byte = rows[y * rowBytes + Math.floor(x / perByte)];
      const shift = 8 - depth * ((x % perByte) + 1);
      const index = (byte >> shift) & ((1 << depth) - 1);
      const out = (y * width + x) * 4;
      rgba[out] = palette[index * 3];
      rgba[out + 1] = palette[index * 3 + 1];
      rgba[out + 2] = palette[index * 3 + 2];
      rgba[out + 3] = 255;
    }
  }
  return { width, height, rgba, palette };
}

module.exports = { readPalettePng };
