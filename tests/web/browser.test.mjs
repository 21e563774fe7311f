// SPDX-License-Identifier: MIT
// The page in headless Chromium, served from this machine, against the native
// programs: each picture on the canvas is compared, pixel for pixel, with the
// native --screenshot of the same answers.
//
// Environment: Z100_ROOT (the source tree), Z100_PAGE (the built page's
// folder), Z100_BIN (the folder of the native programs, each under its own
// name), and optionally Z100_PAGE_SCREENSHOT (where to write a screenshot of
// the page).
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";
import { PNG } from "pngjs";

const root = process.env.Z100_ROOT;
const nativeProgram = (program) => path.join(process.env.Z100_BIN, program);
const work = fs.mkdtempSync(path.join(os.tmpdir(), "z100-web-"));

let server, browser, base;

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once("error", reject);
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

async function waitForServer(url) {
  for (let i = 0; i < 100; i++) {
    try {
      if ((await fetch(url)).ok) return;
    } catch {}
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`no server at ${url}`);
}

before(async () => {
  const port = await freePort();
  server = spawn(path.join(root, "scripts/serve-web"), [String(port), process.env.Z100_PAGE],
                 { stdio: "ignore" });
  base = `http://127.0.0.1:${port}/`;
  await waitForServer(base);
  const found = spawnSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).stdout.trim();
  browser = await chromium.launch({
    executablePath: found,
    headless: true,
    // The machine's network is closed: nothing that would reach out.
    args: ["--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--no-first-run", "--disable-quic"],
  });
});

after(async () => {
  await browser?.close();
  server?.kill();
  fs.rmSync(work, { recursive: true, force: true });
});

// ---- The two sides -------------------------------------------------------------

// The native program headless; its screenshot decoded, its time measured.
function runNative(program, { keys = "", clock, pace } = {}) {
  const png = path.join(work, `${program}-${Math.random().toString(36).slice(2)}.png`);
  const args = ["--display=none", `--keys=${keys}`, "--screenshot", png];
  if (clock) args.push(`--clock=${clock}`);
  if (pace) args.push(`--pace=${pace}`);
  const started = process.hrtime.bigint();
  const run = spawnSync(nativeProgram(program), args, { input: "", encoding: "latin1" });
  const ms = Number(process.hrtime.bigint() - started) / 1e6;
  assert.equal(run.error, undefined, `${program}: ${run.error}`);
  const bytes = fs.readFileSync(png);
  return { status: run.status, bytes, image: PNG.sync.read(bytes), ms };
}

// `processors`: what the page is told the machine has (its counting workers
// are one fewer).
async function openPage(query = "", { processors } = {}) {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 900 } });
  if (processors !== undefined) {
    await context.addInitScript((n) => Object.defineProperty(Navigator.prototype, "hardwareConcurrency", { get: () => n }),
                                processors);
  }
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e));
  page.errors = errors;
  await page.goto(base + query);
  await page.waitForFunction(() => window.z100 && window.z100.phase !== "loading");
  return page;
}

const pageState = (page) => page.evaluate(() => ({ ...window.z100 }));

async function waitFor(page, predicate, arg, timeout = 60000) {
  await page.waitForFunction(predicate, arg, { timeout, polling: 20 });
  return pageState(page);
}

// Types into the canvas: "\r" is Enter, a key's name in braces ({Backspace},
// {ArrowUp}, {F1}...) presses that key.
async function typeKeys(page, text) {
  await page.focus("#screen");
  for (const [, name, c] of text.matchAll(/\{(\w+)\}|([^])/g)) {
    if (name) await page.keyboard.press(name);
    else if (c === "\r") await page.keyboard.press("Enter");
    else await page.keyboard.type(c);
  }
}

// The canvas as the page holds it: width, height and RGBA bytes.
async function canvasImage(page) {
  const { width, height, data } = await page.evaluate(() => {
    const c = document.getElementById("screen");
    const rgba = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let text = "";
    for (let i = 0; i < rgba.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, rgba.subarray(i, i + 0x8000));
    }
    return { width: c.width, height: c.height, data: btoa(text) };
  });
  return { width, height, data: Buffer.from(data, "base64") };
}

// Same size and the same RGB at every pixel (both images are opaque).
function assertSamePixels(actual, expected, what) {
  assert.deepEqual([actual.width, actual.height], [expected.width, expected.height], `${what}: size`);
  let differ = 0, first = -1;
  for (let p = 0; p < expected.width * expected.height; p++) {
    const o = p * 4;
    if (actual.data[o] !== expected.data[o] || actual.data[o + 1] !== expected.data[o + 1] ||
        actual.data[o + 2] !== expected.data[o + 2]) {
      if (first < 0) first = p;
      differ++;
    }
  }
  assert.equal(differ, 0, `${what}: ${differ} pixels differ, the first at (${first % expected.width}, ` +
                          `${Math.floor(first / expected.width)})`);
}

// A picture is comparable once captured and the program waits or has ended.
const pictureShown = () => window.z100.captured && (window.z100.phase === "waiting" || window.z100.phase === "ended");

// ---- Pictures --------------------------------------------------------------------

// Each: a run in the page (URL and keys typed into the canvas) and the native
// run with the same answers.
const pictures = [
  { name: "explorer, answers typed", program: "mandelbrot-explorer", typed: "x-1.5\r-0.5\r1\rx",
    native: { keys: "x-1.5\\r-0.5\\r1\\rx" } },
  { name: "explorer, a small side near the boundary", program: "mandelbrot-explorer",
    typed: "x-0.7454\r0.1126\r0.0048\rx", native: { keys: "x-0.7454\\r0.1126\\r0.0048\\rx" } },
  { name: "direct, answers typed", program: "mandelbrot-direct", typed: "x\r\r2.5\rx",
    native: { keys: "x\\r\\r2.5\\rx" } },
  // Backspace edits an answer; a cursor key is the console's 0 and scan code,
  // Esc is 1Bh.
  { name: "direct, an answer edited, extended keys", program: "mandelbrot-direct",
    typed: "x-1.9{Backspace}5\r{Escape}\r1.{Backspace}{Backspace}2\r{ArrowUp}",
    native: { keys: "x-1.9\\x085\\r\\e\\r1.\\x08\\x082\\r\\x00H" } },
  { name: "triangle, URL clock, key typed", program: "sierpinski-triangle", clock: "12:34:56.78", typed: " ",
    native: { keys: " ", clock: "12:34:56.78" } },
  { name: "explorer, URL keys and clock", program: "mandelbrot-explorer", urlKeys: "x-2\\r-1.25\\r2.9\\rx",
    clock: "01:02:03.04", native: { keys: "x-2\\r-1.25\\r2.9\\rx", clock: "01:02:03.04" } },
  { name: "triangle, URL keys and clock", program: "sierpinski-triangle", urlKeys: "\\p{5000}q", clock: "23:59:59.99",
    native: { keys: "\\p{5000}q", clock: "23:59:59.99" } },
  // With one processor the page has no counting workers: the program counts
  // every row itself.
  { name: "explorer, URL keys, one processor", program: "mandelbrot-explorer", urlKeys: "x-1.5\\r-0.5\\r1\\rx",
    processors: 1, native: { keys: "x-1.5\\r-0.5\\r1\\rx" } },
  { name: "direct, answers typed, one processor", program: "mandelbrot-direct", typed: "x\r\r2.5\rx",
    processors: 1, native: { keys: "x\\r\\r2.5\\rx" } },
  // The example draws its cards one after another, each waiting for a key: the
  // first card (Z-100, 640 x 240) is the one on the screen at its first wait.
  { name: "library example card, the first of them", program: "gfx-example", urlKeys: "", native: { keys: "" } },
];

for (const c of pictures) {
  test(`the page shows the native picture: ${c.name}`, async () => {
    const expected = runNative(c.program, c.native);
    const params = new URLSearchParams({ program: c.program });
    if (c.urlKeys !== undefined) params.set("keys", c.urlKeys);
    if (c.clock) params.set("clock", c.clock);
    const page = await openPage(`?${params}`, { processors: c.processors });
    await waitFor(page, () => window.z100.phase === "running" || window.z100.phase === "waiting");
    if (c.typed) await typeKeys(page, c.typed);
    const shown = await waitFor(page, pictureShown);
    assertSamePixels(await canvasImage(page), expected.image, c.name);
    if (c.processors === 1) assert.deepEqual([shown.countingWorkers, shown.rowsCountedBeside], [0, 0], c.name);
    assert.match(await page.textContent("#running"), new RegExp(`Running ${c.program}`));
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
}

test("save PNG gives the native screenshot's pixels and pixel aspect", async () => {
  const cases = [
    { program: "mandelbrot-explorer", keys: "x\\r\\r\\rx" },           // 640 x 240
    { program: "sierpinski-triangle", keys: " ", clock: "00:00:00.00" }, // 640 x 480
  ];
  for (const c of cases) {
    const expected = runNative(c.program, c);
    const params = new URLSearchParams({ program: c.program, keys: c.keys });
    if (c.clock) params.set("clock", c.clock);
    const page = await openPage(`?${params}`);
    await waitFor(page, pictureShown);
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save")]);
    assert.equal(download.suggestedFilename(), `${c.program}-0001.png`);
    const bytes = fs.readFileSync(await download.path());
    assertSamePixels(PNG.sync.read(bytes), expected.image, `${c.program} saved`);
    assert.deepEqual(chunk(bytes, "pHYs"), chunk(expected.bytes, "pHYs"), `${c.program}: pHYs`);
    assert.deepEqual(chunk(bytes, "IHDR"), chunk(expected.bytes, "IHDR"), `${c.program}: IHDR`);
    // An explorer's PNG carries the command line that draws it, as the
    // window's F12 does: run natively, it draws the same picture.
    const text = chunk(bytes, "tEXt");
    if (c.program === "mandelbrot-explorer") {
      assert.ok(text, "no Comment");
      const comment = Buffer.from(text).toString("latin1");
      const match = /^Comment\0(\S+) --keys='([^']*)'$/.exec(comment);
      assert.ok(match, `the Comment: ${comment}`);
      assert.equal(match[1], c.program);
      assertSamePixels(runNative(match[1], { keys: match[2] }).image, expected.image, "the Comment's command");
      const [second] = await Promise.all([page.waitForEvent("download"), page.click("#save")]);
      assert.equal(second.suggestedFilename(), `${c.program}-0002.png`);
    } else {
      assert.equal(text, null, `${c.program}: a Comment`);
    }
    await page.context().close();
  }
});

test("record gives a WebM of the picture being drawn, offered once it is done", async () => {
  const page = await openPage("?program=mandelbrot-explorer&keys=x%5Cr%5Cr%5Crx&pace=100000");
  await waitFor(page, pictureShown);
  // With the picture done, record draws it again and records that.
  const [download] = await Promise.all([page.waitForEvent("download", { timeout: 60000 }), page.click("#record")]);
  assert.equal(download.suggestedFilename(), "mandelbrot-explorer.webm");
  const bytes = fs.readFileSync(await download.path());
  assert.deepEqual([...bytes.subarray(0, 4)], [0x1a, 0x45, 0xdf, 0xa3], "not a WebM (EBML) file");
  assert.ok(bytes.length > 2000, `a recording of ${bytes.length} bytes`);
  assert.equal(await page.textContent("#record"), "record");
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("record, then Ctrl-C mid-picture: the run ends with 130, and the recording, stopped, is a whole WebM", async () => {
  // The page's recording is the browser's, of the canvas: the interrupt ends
  // the run, not the recording, which the button then stops.
  const page = await openPage("?program=mandelbrot-explorer&keys=x%5Cr%5Cr%5Crx&pace=20000");
  await waitFor(page, () => window.z100.phase === "running");
  await page.waitForTimeout(300);
  await page.click("#record");
  assert.equal(await page.textContent("#record"), "stop recording");
  await page.waitForTimeout(500);
  await page.keyboard.press("Control+c");
  const s = await waitFor(page, () => window.z100.phase === "ended");
  assert.equal(s.status, 130);
  assert.equal(s.captured, false, "the picture was done before the interrupt");
  const [download] = await Promise.all([page.waitForEvent("download", { timeout: 60000 }), page.click("#record")]);
  assert.equal(download.suggestedFilename(), "mandelbrot-explorer.webm");
  const bytes = fs.readFileSync(await download.path());
  assert.deepEqual([...bytes.subarray(0, 4)], [0x1a, 0x45, 0xdf, 0xa3], "not a WebM (EBML) file");
  const has = (id) => bytes.indexOf(Buffer.from(id)) >= 0;
  assert.ok(has([0x18, 0x53, 0x80, 0x67]) && has([0x1f, 0x43, 0xb6, 0x75]), "no segment with a cluster");
  assert.equal(await page.textContent("#record"), "record");
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// The data of the first chunk of that type.
function chunk(bytes, type) {
  for (let o = 8; o + 8 <= bytes.length;) {
    const length = bytes.readUInt32BE(o);
    if (bytes.toString("latin1", o + 4, o + 8) === type) return [...bytes.subarray(o + 8, o + 8 + length)];
    o += 12 + length;
  }
  return null;
}

// ---- Rounding ------------------------------------------------------------------------

// x as m * 2^e with m a whole number (x finite and nonzero).
function exact(x) {
  const view = new DataView(new ArrayBuffer(8));
  view.setFloat64(0, x);
  const bits = view.getBigUint64(0);
  const biased = Number((bits >> 52n) & 0x7ffn);
  let m = bits & ((1n << 52n) - 1n);
  let e = biased - 1075;
  if (biased === 0) e = -1074; else m |= 1n << 52n;
  return { m: bits >> 63n ? -m : m, e };
}

// x * y + z with a single rounding, as a fused multiply-add gives it. Number()
// of a BigInt rounds to the nearest double, ties to even; the power of two
// that follows is exact for the normal results used here.
function fusedMultiplyAdd(x, y, z) {
  if (x === 0 || y === 0 || z === 0) return x * y + z;
  const a = exact(x), b = exact(y), c = exact(z);
  const pe = a.e + b.e, low = Math.min(pe, c.e);
  const n = ((a.m * b.m) << BigInt(pe - low)) + (c.m << BigInt(c.e - low));
  return Number(n) * 2 ** low;
}

// The explorer's escape count, one rounding per operation as the programs
// compute it, or with |z|^2 = x * x + y * y fused as a contracting compiler
// would make it.
function escapeCount(a, b, fused) {
  let x = 0, y = 0;
  for (let count = 1; ; count++) {
    const xt = x * x - y * y + a;
    const yt = 2 * x * y + b;
    x = xt;
    y = yt;
    const r2 = fused ? fusedMultiplyAdd(x, x, y * y) : x * x + y * y;
    if (count >= 101 || !(r2 < 4)) return count;
  }
}

test("the page's doubles round as the native ones: no fused multiply-add where it would show", async () => {
  // Near |c| = 2, 1e-13 across: a fused x * x + y * y changes some points'
  // first step, so their escape count and colour.
  const [acorner, bcorner, side] = [1.19999999999995, 1.6, 1e-13];
  const keys = `x${acorner}\\r${bcorner}\\r${side}\\rx`;
  const expected = runNative("mandelbrot-explorer", { keys });
  const page = await openPage(`?program=mandelbrot-explorer&keys=${encodeURIComponent(keys)}`);
  await waitFor(page, pictureShown);
  const shown = await canvasImage(page);
  assertSamePixels(shown, expected.image, "the region near |c| = 2");
  await page.context().close();

  // Column i and row j (row 0 the bottom) of the picture, as the explorer steps them.
  const aStep = side / 640, bStep = side / 240;
  const colourOf = new Map(), differing = [];
  const rgb = (i, j) => {
    const o = ((239 - j) * shown.width + i) * 4;
    return shown.data.readUIntBE(o, 3);
  };
  for (let j = 1; j <= 239; j++) {
    for (let i = 1; i <= 639; i++) {
      const a = i * aStep + acorner, b = j * bStep + bcorner;
      const single = escapeCount(a, b, false), fused = escapeCount(a, b, true);
      if (single !== fused) {
        differing.push({ i, j, single, fused });
        continue;
      }
      if (!colourOf.has(single)) colourOf.set(single, rgb(i, j));
      assert.equal(rgb(i, j), colourOf.get(single), `(${i}, ${j}): count ${single}`);
    }
  }
  assert.ok(differing.length > 0, "no point of the region depends on the rounding");
  for (const { i, j, single, fused } of differing) {
    assert.notEqual(colourOf.get(single), colourOf.get(fused));
    assert.equal(rgb(i, j), colourOf.get(single), `(${i}, ${j}): shown as if fused`);
  }
  console.log(`# ${differing.length} points of the region would change under a fused multiply-add`);
});

// The page's escape counts (the module's vector path, two points at a time)
// against the escape rule above, point by point: rows of the default picture,
// of the region near |c| = 2 and of one near the boundary, rows of an odd
// length (a lane left over), and points whose iterates overflow to infinity
// or are NaN from the start.
test("the page's vector escape counts are the escape rule's, one rounding per operation", async () => {
  const page = await openPage("");
  const rows = [];
  const along = (acorner, side, n, b) => ({ a: Array.from({ length: n }, (_, k) => (k + 1) * (side / 640) + acorner), b });
  for (let j = 1; j <= 239; j += 17) rows.push(along(-2, 2.9, 639, j * (2.9 / 240) - 1.25));
  for (let j = 1; j <= 239; j += 29) rows.push(along(1.19999999999995, 1e-13, 639, j * (1e-13 / 240) + 1.6));
  for (let j = 1; j <= 239; j += 23) rows.push(along(-0.7454, 0.0048, 639, j * (0.0048 / 240) + 0.1126));
  for (const n of [0, 1, 2, 3, 5]) rows.push(along(-0.75, 0.5, n, 0.1));
  rows.push({ a: [1e308, -1e308, 1.7e154, Infinity, -Infinity, NaN, 0, -2, 0.25, 2], b: 0 });
  rows.push({ a: [0, 0.3, -0.1], b: NaN });
  rows.push({ a: [0, -1e200, 1e-320], b: 1e200 });
  const results = await page.evaluate((rows) => rows.map(({ a, b }) => {
    const m = module;  // the page's module (page.js)
    const at = m._malloc(8 * Math.max(1, a.length)), out = m._malloc(2 * Math.max(1, a.length));
    m.HEAPF64.set(a, at / 8);
    const vector = m._web_escape_counts(at, a.length, b, out);
    const counts = Array.from(m.HEAP16.subarray(out / 2, out / 2 + a.length));
    m._free(at);
    m._free(out);
    return { vector, counts };
  }), rows);
  rows.forEach(({ a, b }, r) => {
    assert.equal(results[r].vector, 1, "the page counts with its vector path");
    a.forEach((x, k) => assert.equal(results[r].counts[k], escapeCount(x, b, false), `(${x}, ${b})`));
  });
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// ---- Running and stopping ----------------------------------------------------------

test("z typed mid-picture stops the explorer with status 1 on the page; the page stays responsive", async () => {
  const page = await openPage("?program=mandelbrot-explorer&pace=5000");
  await typeKeys(page, "x\r\r\rx");
  // Drawing, slowly: no capture before the stop key (a full picture is 30 s at this pace).
  await page.waitForTimeout(300);
  const box = await page.locator("#screen").boundingBox();
  const before = await pageState(page);
  const t0 = Date.now();
  for (let i = 0; Date.now() - t0 < 1500; i++) {
    await page.mouse.move(box.x + 10 + (i % 300), box.y + 10 + (i % 200));
  }
  const handled = (await pageState(page)).inputEvents - before.inputEvents;
  const rate = handled / ((Date.now() - t0) / 1000);
  console.log(`# input events handled while drawing (paced): ${rate.toFixed(0)} a second`);
  assert.ok(rate >= 30, `only ${rate.toFixed(1)} input events a second`);
  assert.equal((await pageState(page)).captured, false, "the picture finished before the stop key");

  await typeKeys(page, "z");
  const s = await waitFor(page, () => window.z100.phase === "ended", undefined, 10000);
  assert.equal(s.status, 1);
  assert.match(await page.textContent("#exit"), /ended with status 1\b/);
  assert.equal(await page.isVisible("#again"), true);
  await page.context().close();
});

test("the pace answers at most that many input-status calls a second", async () => {
  // The chaos game asks for a key once a step: 50,000 calls and a few.
  const pace = 25000;
  const page = await openPage(`?program=sierpinski-triangle&keys=%20&clock=00:00:00.00&pace=${pace}`);
  const s = await waitFor(page, pictureShown);
  const seconds = (s.capturedAt - s.startedAt) / 1000;
  const native = runNative("sierpinski-triangle", { keys: " ", clock: "00:00:00.00", pace }).ms / 1000;
  console.log(`# 50,000 steps at ${pace} a second: ${seconds.toFixed(2)} s (natively ${native.toFixed(2)} s)`);
  assert.ok(seconds >= 50000 / pace, `${seconds} s`);
  // The page's timers wake late; the pace makes it up, as natively.
  assert.ok(seconds <= native * 1.1, `${seconds.toFixed(2)} s against ${native.toFixed(2)} s natively`);
  assert.equal(await page.inputValue("#pace"), String(pace), "the run's pace is on the page's control");
  await page.context().close();
});

test("Ctrl-C ends a run with status 130; run again restarts it without reloading", async () => {
  const page = await openPage("?program=mandelbrot-direct");
  await typeKeys(page, "x");  // past the banner, into the first question
  await waitFor(page, () => window.z100.phase === "waiting");
  await page.keyboard.press("Control+c");
  let s = await waitFor(page, () => window.z100.phase === "ended");
  assert.equal(s.status, 130);
  assert.match(await page.textContent("#exit"), /status 130 \(interrupted\)/);

  // The same run again, in the same page, to its end.
  const expected = runNative("mandelbrot-direct", { keys: "x\\r\\r\\rx" });
  await page.click("#again");
  await waitFor(page, () => window.z100.phase !== "ended");
  await typeKeys(page, "x\r\r\rx");
  s = await waitFor(page, () => window.z100.phase === "ended");
  assert.equal(s.status, 0);
  assertSamePixels(await canvasImage(page), expected.image, "direct after a restart");
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// The keys' table (host/keys/key_bytes.h) as the page must type it: Ctrl with
// a key its ASCII control character, Ctrl-@ (and Ctrl-Space, Ctrl-2) the
// extended key 3 and never a lone 0, Ctrl-6 as Ctrl-^, Ctrl-C the interrupt;
// Alt with a key the key alone, but Alt+Left and Alt+Right, the browser's Back
// and Forward (the page's history of regions), left to it. Each key is
// pressed through the page's own key handling, in the canvas.
test("the page sends 00h 03h for Ctrl-@, and every Ctrl and Alt key as the keys' table says", async () => {
  const page = await openPage("");
  const press = (keys) => page.evaluate((keys) => keys.map(([key, mods]) => {
    const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...mods });
    document.getElementById("screen").dispatchEvent(event);
    return { does: window.z100.lastKey, prevented: event.defaultPrevented };
  }), keys);

  // A real key press, as the browser makes it: Ctrl, Shift and 2 is Ctrl-@.
  await page.focus("#screen");
  await page.keyboard.press("Control+Shift+Digit2");
  assert.deepEqual((await pageState(page)).lastKey, [0, 3], "Ctrl-@ typed at the keyboard");

  const ctrl = [];
  for (let c = 0x40; c < 0x60; c++) {
    const key = String.fromCharCode(c);
    const does = key === "@" ? [0, 3] : key === "C" ? "interrupt" : [c - 0x40];
    ctrl.push([key, does]);
    if (key >= "A" && key <= "Z") ctrl.push([key.toLowerCase(), does]);
  }
  ctrl.push([" ", [0, 3]], ["2", [0, 3]], ["6", [0x1e]], ["1", null], ["-", null], ["`", null]);
  const ctrlPressed = await press(ctrl.map(([key]) => [key, { ctrlKey: true }]));
  ctrl.forEach(([key, does], i) => {
    assert.deepEqual(ctrlPressed[i].does, does, `Ctrl-${key}`);
    assert.equal(ctrlPressed[i].prevented, does !== null, `Ctrl-${key}: kept from the browser`);
  });

  // Alt with every character and every named key: what the key types alone.
  const keys = [];
  for (let c = 0x20; c < 0x7f; c++) keys.push(String.fromCharCode(c));
  keys.push("Enter", "Backspace", "Tab", "Escape", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Home", "End",
            "Insert", "Delete", "PageUp", "PageDown", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
            "F11", "F12");
  const alone = await press(keys.map((key) => [key, {}]));
  const withAlt = await press(keys.map((key) => [key, { altKey: true }]));
  keys.forEach((key, i) => {
    assert.notEqual(alone[i].does, null, `${key} alone`);
    if (key === "ArrowLeft" || key === "ArrowRight") {
      assert.deepEqual(withAlt[i], { does: null, prevented: false }, `Alt+${key}: the browser's`);
    } else {
      assert.deepEqual(withAlt[i].does, alone[i].does, `Alt+${key}`);
    }
  });
  assert.deepEqual(alone[keys.indexOf("Enter")].does, [13]);
  assert.deepEqual(alone[keys.indexOf("ArrowLeft")].does, [0, 0x4b]);
  assert.deepEqual(alone[keys.indexOf("F12")].does, [0, 0x86]);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("one page, many runs: each program on a fresh machine, whatever ran before", async () => {
  const page = await openPage("");
  // Each run is started from the page's form; `stop` ends it early first.
  const runs = [
    { program: "gfx-example", keys: "" },
    { program: "mandelbrot-explorer", keys: "x\\r\\r\\rz", stopped: 1 },  // z at the first point
    { program: "gfx-example", keys: "" },
    { program: "sierpinski-triangle", keys: " ", clock: "07:08:09.10" },
    { program: "mandelbrot-direct", keys: "x", interrupt: true },
    { program: "mandelbrot-explorer", keys: "x-1.5\\r-0.5\\r1\\rx", clicks: 3 },  // the last click's run shows
    { program: "sierpinski-triangle", keys: " \\p{300}z", stopped: 1 },
    { program: "mandelbrot-direct", keys: "x\\r\\r\\rx" },
  ];
  for (const r of runs) {
    await page.selectOption("#program", r.program);
    await page.fill("#keys", r.keys);
    await page.fill("#clock", r.clock || "");
    for (let k = 0; k < (r.clicks || 1); k++) await page.click("#start");
    const what = `${r.program} ${r.keys}`;
    if (r.interrupt) {
      await waitFor(page, () => window.z100.phase === "waiting");
      await page.focus("#screen");
      await page.keyboard.press("Control+c");
      const s = await waitFor(page, () => window.z100.phase === "ended");
      assert.equal(s.status, 130, what);
      continue;
    }
    if (r.stopped !== undefined) {
      const s = await waitFor(page, () => window.z100.phase === "ended");
      assert.equal(s.status, r.stopped, what);
      assert.equal(runNative(r.program, r).status, r.stopped, `${what} natively`);
      continue;
    }
    await waitFor(page, pictureShown);
    assertSamePixels(await canvasImage(page), runNative(r.program, r).image, what);
  }
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// Starts a run from the page's form and waits for it to begin.
async function startFromForm(page, { program, keys = "", clock = "" }) {
  const before = await page.evaluate(() => window.z100.startedAt);
  await page.selectOption("#program", program);
  await page.fill("#keys", keys);
  await page.fill("#clock", clock);
  await page.click("#start");
  await waitFor(page, (t) => window.z100.startedAt > t, before);
}

test("one page: each program after a whole run, a run stopped with Z and a run interrupted by a new one draws what a fresh process draws", async () => {
  const page = await openPage("");
  // The earlier runs are the explorer's, whose run keeps the most (the
  // library, the layer, the dialogue, its counts and their workers).
  const earlier = {
    // The two final keys typed once the picture waits for them (keys typed
    // ahead are read while it draws).
    whole: async () => {
      await startFromForm(page, { program: "mandelbrot-explorer", keys: "x\\r\\r\\rx" });
      await waitFor(page, pictureShown);
      await typeKeys(page, "ab");
      const s = await waitFor(page, () => window.z100.phase === "ended");
      assert.equal(s.status, 0);
    },
    "stopped with Z": async () => {
      await startFromForm(page, { program: "mandelbrot-explorer", keys: "x\\r\\r\\rx\\p{20000}z" });
      const s = await waitFor(page, () => window.z100.phase === "ended");
      assert.equal(s.status, 1);
    },
    // Slowed so that the next run comes mid-picture.
    "interrupted by a new one": async () => {
      await page.selectOption("#pace", "10000");
      await startFromForm(page, { program: "mandelbrot-explorer", keys: "x\\r\\r\\rx" });
      await page.waitForTimeout(200);
      assert.equal((await pageState(page)).captured, false, "the picture was done before the next run");
    },
  };
  // Each next run waits at its banner for keys typed into the canvas: a wait
  // that takes the capture if the program had drawn before it.
  const nexts = [
    { program: "mandelbrot-explorer", typed: "x\r\r\rx", native: { keys: "x\\r\\r\\rx" } },
    { program: "mandelbrot-direct", typed: "x\r\r\rx", native: { keys: "x\\r\\r\\rx" } },
    { program: "sierpinski-triangle", typed: " ", clock: "07:08:09.10", native: { keys: " ", clock: "07:08:09.10" } },
    { program: "gfx-example", typed: "", native: { keys: "" } },
  ];
  for (const next of nexts) {
    const expected = runNative(next.program, next.native).image;
    for (const [how, run] of Object.entries(earlier)) {
      await run();
      await startFromForm(page, { program: next.program, clock: next.clock });
      await page.selectOption("#pace", "0");
      if (next.typed) {
        await waitFor(page, () => window.z100.phase === "waiting");
        await typeKeys(page, next.typed);
      }
      await waitFor(page, pictureShown);
      assertSamePixels(await canvasImage(page), expected, `${next.program} after a run ${how}`);
    }
  }
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("200 pictures stopped mid-picture leave the module's memory where it was", async () => {
  const page = await openPage("");
  let first = 0;
  for (let i = 0; i < 200; i++) {
    if (i % 2 === 0) {
      // Z at the 20,000th point.
      await startFromForm(page, { program: "mandelbrot-explorer", keys: "x\\r\\r\\rx\\p{20000}z" });
      await waitFor(page, () => window.z100.phase === "ended");
    } else {
      // A new run comes while this one draws (as a zoom's does): the next
      // start interrupts it.
      await page.selectOption("#pace", "10000");
      await startFromForm(page, { program: "mandelbrot-direct", keys: "x\\r\\r\\rx" });
      await page.waitForTimeout(20);
      await page.selectOption("#pace", "0");
    }
    if (i === 1) first = (await pageState(page)).memoryBytes;
  }
  await waitFor(page, () => window.z100.phase === "ended");
  const last = (await pageState(page)).memoryBytes;
  console.log(`# the module's memory after 2 and after 200 stopped pictures: ${first / 2 ** 20} MiB, ${last / 2 ** 20} MiB`);
  assert.ok(first > 0);
  assert.ok(last - first <= 4 * 2 ** 20, `the memory grew from ${first} to ${last} bytes`);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("a bad option in the URL ends the run with status 2 and the message on the page", async () => {
  const table = [
    { query: "?program=sierpinski-triangle&clock=24:00:00.00", message: /--clock/ },
    { query: "?program=mandelbrot-explorer&keys=%5Cq", message: /unknown escape \\q in the key script/ },
  ];
  for (const { query, message } of table) {
    const page = await openPage(query);
    const s = await waitFor(page, () => window.z100.phase === "ended");
    assert.equal(s.status, 2, query);
    assert.match(await page.textContent("#exit"), message, query);
    await page.context().close();
  }
});

// ---- Speed ---------------------------------------------------------------------------

test("the default explorer picture: its time against the native run, the longest slice without a yield", async () => {
  const keys = "x\\r\\r\\rx";
  const native = [1, 2, 3, 4, 5].map(() => runNative("mandelbrot-explorer", { keys }).ms);
  const page = await openPage(`?program=mandelbrot-explorer&keys=${encodeURIComponent(keys)}`);
  // The page's first picture, then the same run again from the page's form.
  const runs = [await waitFor(page, pictureShown)];
  for (let k = 0; k < 4; k++) {
    const before = runs[runs.length - 1].startedAt;
    await page.click("#start");
    runs.push(await waitFor(page, (t) => window.z100.startedAt !== t && window.z100.captured &&
                                         (window.z100.phase === "waiting" || window.z100.phase === "ended"), before));
  }
  const times = runs.map((s) => s.capturedAt - s.startedAt);
  const beside = runs.map((s) => s.rowsCountedBeside);
  const workers = Math.max(...runs.map((s) => s.countingWorkers));
  const nativeMs = Math.min(...native), first = times[0], best = Math.min(...times);
  const ratio = (ms) => `${(ms / nativeMs).toFixed(2)}x`;
  console.log(`# default explorer picture: page ${first.toFixed(1)} ms (${ratio(first)}) the first time, ` +
              `${best.toFixed(1)} ms (${ratio(best)}) the best of ${times.length}; native headless ` +
              `${nativeMs.toFixed(1)} ms (the best of ${native.length}); longest slice without a yield ` +
              `${Math.max(...runs.map((s) => s.longestSliceMs)).toFixed(1)} ms; rows counted beside the ` +
              `program by ${workers} workers ${beside.join(", ")} of 239`);
  // Where the machine has more than one processor the workers count part of
  // the pictures (the canvas below is still the native one).
  const processors = await page.evaluate(() => navigator.hardwareConcurrency);
  if (processors > 1) assert.ok(workers > 0 && beside.some((n) => n > 0), `${processors} processors, ${workers} workers`);
  // The program hands the thread back about once an animation frame of its own work.
  for (const s of runs) assert.ok(s.longestSliceMs < 100, `the page was held for ${s.longestSliceMs} ms`);
  assertSamePixels(await canvasImage(page), runNative("mandelbrot-explorer", { keys }).image, "the last run");
  if (process.env.Z100_PAGE_SCREENSHOT) await page.screenshot({ path: process.env.Z100_PAGE_SCREENSHOT, fullPage: true });
  await page.context().close();
});

// ---- Exploring with the pointer -------------------------------------------------------

const urlKeys = (page) => page.evaluate(() => new URLSearchParams(location.search).get("keys"));

// Waits for a run started after `since` (a state's startedAt) to show its picture.
async function nextPicture(page, since) {
  return waitFor(page, (t) => window.z100.startedAt > t && window.z100.captured &&
                              (window.z100.phase === "waiting" || window.z100.phase === "ended"), since);
}

// The canvas point at fractions (fx, fy) of its box.
async function at(page, fx, fy) {
  const box = await page.locator("#screen").boundingBox();
  return { x: box.x + box.width * fx, y: box.y + box.height * fy };
}

test("a drag over an explorer's picture draws the band's region: the native picture of the URL's keys; Back, Forward and the right button move through them", async () => {
  const start = "x\\r\\r\\rx";
  for (const program of ["mandelbrot-explorer", "mandelbrot-direct"]) {
    const first = runNative(program, { keys: start });
    const page = await openPage(`?program=${program}&keys=${encodeURIComponent(start)}`);
    let s = await waitFor(page, pictureShown);
    assertSamePixels(await canvasImage(page), first.image, `${program}: the first picture`);
    await page.waitForFunction(() => /^ACORNER -2  BCORNER -1\.25  SIDE 2\.9/.test(
      document.getElementById("explore").textContent));
    const from = await at(page, 0.55, 0.3), to = await at(page, 0.7, 0.45);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2, { steps: 4 });
    assert.equal(await page.isVisible("#band"), true, `${program}: the band is outlined while dragged`);
    await page.mouse.move(to.x, to.y, { steps: 4 });
    await page.mouse.up();
    s = await nextPicture(page, s.startedAt);
    const zoomedKeys = await urlKeys(page);
    assert.notEqual(zoomedKeys, start);
    assert.match(zoomedKeys, /^x[-0-9.e]+\\r[-0-9.e]+\\r[0-9.e]+\\rx$/);
    const zoomed = runNative(program, { keys: zoomedKeys });
    assertSamePixels(await canvasImage(page), zoomed.image, `${program}: the band's region`);
    assert.equal(await page.isVisible("#band"), false);

    await page.goBack();
    s = await nextPicture(page, s.startedAt);
    assert.equal(await urlKeys(page), start);
    assertSamePixels(await canvasImage(page), first.image, `${program}: Back`);
    await page.goForward();
    s = await nextPicture(page, s.startedAt);
    assertSamePixels(await canvasImage(page), zoomed.image, `${program}: Forward`);
    const middle = await at(page, 0.5, 0.5);
    await page.mouse.click(middle.x, middle.y, { button: "right" });
    s = await nextPicture(page, s.startedAt);
    assert.equal(await urlKeys(page), start);
    assertSamePixels(await canvasImage(page), first.image, `${program}: the right button`);
    // Nothing before the first region: the right button stays on the page.
    await page.mouse.click(middle.x, middle.y, { button: "right" });
    await page.waitForTimeout(300);
    assert.equal(await urlKeys(page), start);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  }
});

test("the wheel comes back: three notches in, then three out with the pointer where it was, end at the keys they started from", async () => {
  const start = "x\\r\\r\\rx";
  const page = await openPage(`?program=mandelbrot-explorer&keys=${encodeURIComponent(start)}`);
  let s = await waitFor(page, pictureShown);
  for (const [fx, fy] of [[0.213, 0.377], [0.61, 0.83]]) {
    const p = await at(page, fx, fy);
    await page.mouse.move(p.x, p.y);
    const way = [await urlKeys(page)];
    for (const delta of [-100, -100, -100, 100, 100, 100]) {
      await page.waitForTimeout(300);  // a notch at most so often, as the page takes them
      await page.mouse.wheel(0, delta);
      s = await nextPicture(page, s.startedAt);
      if (delta < 0) way.push(await urlKeys(page));
      else {
        way.pop();
        assert.equal(await urlKeys(page), way[way.length - 1], "a notch out after a notch in");
      }
    }
    assert.equal(await urlKeys(page), start);
  }
  assertSamePixels(await canvasImage(page), runNative("mandelbrot-explorer", { keys: start }).image, "back at the start");
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("on a phone: no sideways scrolling, the touch buttons answer the dialogue, a touch drag zooms and two fingers tapped go back", async () => {
  const context = await browser.newContext({ viewport: { width: 375, height: 667 }, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e));
  await page.goto(base + "?program=mandelbrot-explorer");
  await waitFor(page, () => window.z100.phase === "waiting");
  const widths = () => page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
  let [width, viewport] = await widths();
  assert.ok(width <= viewport, `the page is ${width} px wide in a ${viewport} px viewport`);
  for (const id of ["key-any", "key-enter", "key-enter", "key-enter", "key-any"]) await page.tap(`#${id}`);
  let s = await waitFor(page, pictureShown);
  assertSamePixels(await canvasImage(page), runNative("mandelbrot-explorer", { keys: " \\r\\r\\r " }).image,
                   "answered with the touch buttons");
  const first = await urlKeys(page);

  const cdp = await context.newCDPSession(page);
  const from = await at(page, 0.3, 0.3), to = await at(page, 0.5, 0.5);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [from] });
  for (let i = 1; i <= 5; i++) {
    const p = { x: from.x + ((to.x - from.x) * i) / 5, y: from.y + ((to.y - from.y) * i) / 5 };
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [p] });
  }
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  s = await nextPicture(page, s.startedAt);
  const zoomedKeys = await urlKeys(page);
  assert.notEqual(zoomedKeys, first);
  assertSamePixels(await canvasImage(page), runNative("mandelbrot-explorer", { keys: zoomedKeys }).image,
                   "a touch drag's region");
  [width, viewport] = await widths();
  assert.ok(width <= viewport, `after the zoom the page is ${width} px wide in a ${viewport} px viewport`);

  // Two fingers tapped: back to the page before, whose URL has no keys: a
  // fresh run of the program, at its banner waiting for a key, nothing drawn.
  const a = await at(page, 0.4, 0.5), b = await at(page, 0.6, 0.5);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [a, b] });
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  s = await waitFor(page, (t) => window.z100.startedAt > t && window.z100.phase === "waiting", s.startedAt);
  assert.equal(await urlKeys(page), first);
  await page.waitForTimeout(300);
  assert.equal((await pageState(page)).captured, false, "the banner's wait is no capture moment");
  assert.deepEqual(errors, []);
  await context.close();
});

test("on a 390 x 844 phone a shared link's picture is in view once drawn, with a long link's command line on one line", async () => {
  const long = "x-0.79\\r0.13\\r0.05\\rx" + "\\p{1}".repeat(1000);  // 6,000 characters and more
  for (const keys of ["x-0.79\\r0.13\\r0.05\\rx", long]) {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
    const page = await context.newPage();
    await page.goto(base + `?program=mandelbrot-explorer&keys=${encodeURIComponent(keys)}`);
    await waitFor(page, pictureShown);
    await page.waitForTimeout(100);
    const box = await page.evaluate(() => {
      const r = document.getElementById("screen").getBoundingClientRect();
      const line = document.getElementById("running");
      return { top: r.top, bottom: r.bottom, height: window.innerHeight, lineHeight: line.getBoundingClientRect().height,
               title: line.title };
    });
    assert.ok(box.top >= 0 && box.bottom <= box.height,
              `keys of ${keys.length} characters: the canvas at ${box.top}-${box.bottom} of ${box.height}`);
    assert.ok(box.lineHeight < 40, `the command line takes ${box.lineHeight} px`);
    assert.ok(box.title.includes(keys.slice(-40)), "the whole command line is in the line's title");
    await context.close();
  }
});

test("on a phone two fingers moved apart zoom in by their factor about their centre, in one picture", async () => {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  await page.goto(base + "?program=mandelbrot-explorer&keys=" + encodeURIComponent("x\\r\\r\\rx"));
  let s = await waitFor(page, pictureShown);
  const cdp = await context.newCDPSession(page);
  const c = await at(page, 0.5, 0.5), box = await page.locator("#screen").boundingBox();
  const d = box.width / 8;  // from a quarter of the width apart to a whole: four times
  const pair = (k) => [{ x: c.x - k, y: c.y, id: 1 }, { x: c.x + k, y: c.y, id: 2 }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: pair(d) });
  for (let i = 1; i <= 6; i++) {
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: pair(d + (3 * d * i) / 6) });
  }
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  s = await nextPicture(page, s.startedAt);
  const keys = await urlKeys(page);
  const side = Number(keys.split("\\r")[2]);
  assert.ok(Math.abs(side / 2.9 - 0.25) < 0.02, `a pinch of four zoomed to SIDE ${side}`);
  assertSamePixels(await canvasImage(page), runNative("mandelbrot-explorer", { keys }).image, "the pinch's region");
  await context.close();
});

test("at 1280 x 800 the controls are in view before, during and after a run", async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  const inView = async (moment) => {
    for (const id of ["program", "keys", "start", "key-enter", "key-z", "key-any", "save", "record", "screen"]) {
      const box = await page.locator(`#${id}`).boundingBox();
      assert.ok(box && box.x >= 0 && box.y >= 0 && box.x + box.width <= 1280 && box.y + box.height <= 800,
                `${moment}: #${id} at ${JSON.stringify(box)}`);
    }
  };
  await page.goto(base + "?program=mandelbrot-direct&pace=100000");
  await page.waitForFunction(() => window.z100.phase === "waiting");
  await inView("before");
  await typeKeys(page, "x\r\r\rx");
  await page.waitForFunction(() => window.z100.phase === "running");
  await inView("during");
  await page.waitForFunction(() => window.z100.phase === "ended", undefined, { timeout: 60000 });
  await inView("after");
  const box = await page.locator("#again").boundingBox();
  assert.ok(box && box.y + box.height <= 800, `Run again at ${JSON.stringify(box)}`);
  await context.close();
});

test("a program the page does not have, a JavaScript built-in's name included, is named and nothing runs", async () => {
  for (const name of ["toString", "__proto__", "constructor", "hasOwnProperty", "mandelbrot"]) {
    const page = await openPage(`?program=${encodeURIComponent(name)}`);
    await page.waitForTimeout(200);
    assert.equal(await page.textContent("#running"), `There is no program "${name}" here.`);
    const s = await pageState(page);
    assert.equal(s.phase, "ready", name);
    assert.equal(s.program, null, name);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  }
});

test("the page loads with no console error and no failed request, and Enter in the Keys field runs", async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  const problems = [];
  page.on("console", (m) => m.type() === "error" && problems.push(m.text()));
  page.on("pageerror", (e) => problems.push(String(e)));
  page.on("requestfailed", (r) => problems.push(`${r.url()} failed`));
  page.on("response", (r) => r.status() >= 400 && problems.push(`${r.url()}: ${r.status()}`));
  await page.goto(base);
  await page.waitForFunction(() => window.z100.phase === "ready");
  await page.waitForTimeout(500);
  assert.deepEqual(problems, []);
  await page.selectOption("#program", "mandelbrot-direct");
  await page.fill("#keys", "x\\r\\r2.5\\rx");
  await page.press("#keys", "Enter");
  await waitFor(page, pictureShown);
  assertSamePixels(await canvasImage(page), runNative("mandelbrot-direct", { keys: "x\\r\\r2.5\\rx" }).image,
                   "run by Enter");
  assert.deepEqual(problems, []);
  await context.close();
});
