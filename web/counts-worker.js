// SPDX-License-Identifier: MIT
// A counting worker of the page (page.js, "Counting beside the program"): it
// counts the rows of a picture it is given with counts.wasm, the programs'
// own escape_count_row, a few rows at a time from the last upward, and sends
// each few back. Between them it looks at its messages: a row the program has
// come to ends the rows above it, a new picture or a stop ends the picture.
"use strict";

const ROWS_AT_A_TIME = 8;

let exports = null;
let picture = null;  // { job, columns, rows (to count, in order), next, own, a, b, out }
const turn = new MessageChannel();
let turnPending = false;

function memory() {
  return new Uint8Array(exports.memory.buffer);
}

function take(data) {
  switch (data.type) {
    case "picture": {
      end();  // a picture not stopped yet (it is over for the program)
      const { job, a, b, columns, first, step } = data;
      const rows = [];
      for (let r = first; r >= 0; r -= step) rows.push(r);
      // One block of the module's memory for the picture: its a, the b of a
      // few rows, their counts. The module's memory is the worker's own and
      // grows as a larger picture needs.
      const bytes = 8 * columns + 8 * ROWS_AT_A_TIME + ROWS_AT_A_TIME * columns;
      const base = exports.malloc(bytes);
      if (!base) {
        postMessage({ failed: "no memory for the picture" });
        return;
      }
      picture = { job, columns, rows, next: 0, own: -1, b, base, aAt: base, bAt: base + 8 * columns,
                  outAt: base + 8 * columns + 8 * ROWS_AT_A_TIME };
      new Float64Array(exports.memory.buffer, picture.aAt, columns).set(a);
      schedule();
      break;
    }
    case "own":
      if (picture && picture.job === data.job) picture.own = Math.max(picture.own, data.row);
      break;
    case "stop":
      if (picture && picture.job === data.job) end();
      break;
  }
}

function end() {
  if (picture) exports.free(picture.base);
  picture = null;
}

function schedule() {
  if (turnPending) return;
  turnPending = true;
  turn.port2.postMessage(0);
}

// A few rows, sent back; then a turn for the messages that came meanwhile.
turn.port1.onmessage = () => {
  turnPending = false;
  const p = picture;
  if (!p) return;
  const rows = [];
  while (rows.length < ROWS_AT_A_TIME && p.next < p.rows.length && p.rows[p.next] > p.own) rows.push(p.rows[p.next++]);
  if (rows.length === 0) {
    end();
    return;
  }
  const b = new Float64Array(exports.memory.buffer, p.bAt, rows.length);
  rows.forEach((r, k) => { b[k] = p.b[r]; });
  exports.count_rows(p.aAt, p.columns, p.bAt, rows.length, p.outAt);
  const counts = memory().slice(p.outAt, p.outAt + rows.length * p.columns);
  postMessage({ job: p.job, rows, counts }, [counts.buffer]);
  schedule();
};

onmessage = async ({ data }) => {
  if (data.type === "module") {
    try {
      const instance = await WebAssembly.instantiate(data.module, {
        env: { emscripten_notify_memory_growth: () => {} },
      });
      exports = instance.exports;
      if (exports._initialize) exports._initialize();
      postMessage({ ready: true });
    } catch (error) {
      postMessage({ failed: String(error) });
    }
    return;
  }
  if (exports) take(data);
};
