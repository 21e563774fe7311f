// SPDX-License-Identifier: MIT
// The frame as a PNG file, written as the native --screenshot writes it: the
// frame's own resolution, its palette (4 bits a pixel for up to 16 colours, 8
// above), no interlace, and a pHYs chunk giving the
// pixel aspect (an aspect of x:y, width:height, is y pixels per unit across and
// x per unit down, unit unknown). The image data is deflated by the browser.
"use strict";

const PNG_CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function pngCrc(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = PNG_CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// One chunk: length, type, data, CRC of type and data.
function pngChunk(type, data) {
  const out = new Uint8Array(12 + data.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, data.length);
  for (let i = 0; i < 4; i++) out[4 + i] = type.charCodeAt(i);
  out.set(data, 8);
  view.setUint32(8 + data.length, pngCrc(out.subarray(4, 8 + data.length)));
  return out;
}

async function zlibDeflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream("deflate"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// Text as Latin-1 bytes (the command lines are ASCII).
function latin1(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i) & 0xff;
  return bytes;
}

// frame: { width, height, index (a palette index a pixel), palette (3 bytes a
// colour), aspectX, aspectY }.
// `comment`, when not empty: a tEXt chunk Comment with it, as the native
// screenshots of an explorer carry the command line that draws them.
async function encodePng(frame, comment = "") {
  const { width, height, index, palette } = frame;
  const depth = palette.length / 3 <= 16 ? 4 : 8;
  const ihdr = new Uint8Array(13);
  const ihdrView = new DataView(ihdr.buffer);
  ihdrView.setUint32(0, width);
  ihdrView.setUint32(4, height);
  ihdr.set([depth, 3, 0, 0, 0], 8);  // palette, deflate, adaptive filters, no interlace

  const phys = new Uint8Array(9);
  const physView = new DataView(phys.buffer);
  physView.setUint32(0, frame.aspectY);
  physView.setUint32(4, frame.aspectX);
  phys[8] = 0;  // unit unknown: the numbers give the aspect only

  // Each row: filter type 0 (none), then its indices; at 4 bits two pixels a
  // byte, the left one in the high nibble.
  const stride = depth === 4 ? (width + 1) >> 1 : width;
  const raw = new Uint8Array(height * (1 + stride));
  let o = 0;
  for (let y = 0; y < height; y++) {
    raw[o++] = 0;
    const row = index.subarray(y * width, (y + 1) * width);
    if (depth === 8) {
      raw.set(row, o);
      o += width;
      continue;
    }
    for (let x = 0; x < width; x += 2) raw[o++] = (row[x] << 4) | (x + 1 < width ? row[x + 1] & 0x0f : 0);
  }
  const parts = [
    new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk("IHDR", ihdr),
    pngChunk("PLTE", palette),
    pngChunk("pHYs", phys),
    ...(comment ? [pngChunk("tEXt", latin1("Comment\0" + comment))] : []),
    pngChunk("IDAT", await zlibDeflate(raw)),
    pngChunk("IEND", new Uint8Array(0)),
  ];
  return new Blob(parts, { type: "image/png" });
}
