// SPDX-License-Identifier: MIT
// The page: chooses a program, runs it on a fresh machine in the module, shows
// its screen in the canvas and hands it the keys typed there or given by the
// buttons. A URL can carry a run:
//   ?program=mandelbrot-explorer&keys=...&clock=HH:MM:SS.hh&pace=N
// keys in the key-script syntax of --keys, clock and pace as --clock and --pace.
// An explorer's picture is explored with the pointer: each region asked for is
// a run of its own keys and a history entry of its own, so the browser's Back
// and Forward move through the exploration.
"use strict";

const PROGRAMS = {
  "mandelbrot-explorer": "the Mandelbrot set in colour bands, through the graphics library",
  "mandelbrot-direct": "the Mandelbrot set in black and white, straight into the video planes",
  "sierpinski-triangle": "the chaos game: the Sierpinski triangle in 640 x 480 interlaced",
  "gfx-example": "the graphics library's example card: every drawing entry",
};

// What keys type, from the module once it is loaded (web/keys.cpp: the one
// table every front end takes them from): the named keys' bytes (the extended
// keys as 0 and a scan code, as the console gives them), Ctrl with a key by
// its character, and the front ends' own Alt keys by what the key types alone.
let keyTable = { named: new Map(), ctrl: new Map(), alt: new Map() };

const $ = (id) => document.getElementById(id);
const canvas = $("screen");
const context = canvas.getContext("2d");

// What a test (or a curious user) can read of the page's state.
const state = {
  phase: "loading",   // loading, running, waiting (for a key), ended
  program: null,
  status: null,       // the exit status once ended
  captured: false,    // the capture moment has passed in this run
  startedAt: 0,       // performance.now() at the start of the run
  capturedAt: 0,      // ... and at its capture moment
  inputEvents: 0,     // input events the page has handled
  lastKey: null,      // what the last key pressed in the canvas did (keyDoes)
  longestSliceMs: 0,  // the longest the program kept the thread between yields
  countingWorkers: 0, // the workers counting pictures beside the program
  rowsCountedBeside: 0,  // rows of this run's pictures that they counted
  messages: "",       // what the program wrote to its standard error
  memoryBytes: 0,     // the module's memory after the last run (it never shrinks)
};
window.z100 = state;

// ---- The run ----------------------------------------------------------------

let module = null;
let keys = [];                 // typed, not yet taken by the program
let interruptRequested = false;
let wakers = [];               // resolves a key wait or a paced sleep early
let frame = null;              // the frame last shown
let exploreCommand = "";       // the command line that draws the explorer's region shown
let running = null;            // the promise of the run in progress
let sliceStart = 0;
let pointerQueue = [];         // the pointer's events, not yet taken by the program
let frameDue = true;           // the browser has asked for a frame since the last present

// The pointer's events as the explorer takes them (host::PointerEvent::Kind).
const POINTER = { move: 0, press: 1, release: 2, back: 3, wheel: 4, leave: 5, forward: 6, pinch: 7 };

// While a run is in progress, every animation frame asks for a present: the
// program presents at its next turn, so the canvas changes at most once a
// frame, and not at all while the page is hidden.
function animationFrame() {
  frameDue = true;
  if (running) requestAnimationFrame(animationFrame);
}

function wake() {
  const w = wakers;
  wakers = [];
  for (const resolve of w) resolve();
}

function pushKeys(bytes) {
  if (state.phase !== "running" && state.phase !== "waiting") return;
  keys.push(...bytes);
  wake();
}

function interrupt() {
  if (!running) return;
  interruptRequested = true;
  wake();
}

const channel = new MessageChannel();
const yielded = [];
channel.port1.onmessage = () => yielded.shift()();

function noteSlice() {
  const now = performance.now();
  state.longestSliceMs = Math.max(state.longestSliceMs, now - sliceStart);
}

// ---- Counting beside the program ---------------------------------------------
// Workers, each with its own instance of counts.wasm (the programs' own
// escape_count_row), count an explorer's picture from its last row upward
// while the program draws it from the first (web/counting.cpp). A static
// page shares no memory with its workers, so their rows are written into the
// program's memory here, when the program gives up its thread; the program
// counts every row itself that has not arrived when it needs it.
const counting = { workers: [], job: 0, picture: null };

// The workers start while the program's own module loads; the page waits for
// them (at most a second) before the unseen run at load, which warms their
// code too. One that comes later counts the pictures started after it.
async function startCounting() {
  const wanted = Math.min(4, (navigator.hardwareConcurrency || 1) - 1);
  if (wanted <= 0 || typeof Worker !== "function") return;
  let code;
  try {
    const response = await fetch("counts.wasm");
    code = await WebAssembly.compile(await response.arrayBuffer());
  } catch {
    return;  // the program counts alone
  }
  const starting = [];
  for (let w = 0; w < wanted; w++) {
    starting.push(new Promise((resolve) => {
      const worker = new Worker("counts-worker.js");
      const failed = () => {  // the program counts its rows
        worker.terminate();
        counting.workers = counting.workers.filter((other) => other !== worker);
        state.countingWorkers = counting.workers.length;
        resolve();
      };
      worker.onerror = failed;
      worker.onmessage = ({ data }) => {
        if (!data.ready) return failed();
        worker.onmessage = rowsArrived;
        counting.workers.push(worker);
        state.countingWorkers = counting.workers.length;
        resolve();
      };
      worker.postMessage({ type: "module", module: code });
    }));
  }
  await Promise.race([Promise.all(starting), new Promise((resolve) => setTimeout(resolve, 1000))]);
}

// A worker's rows, into the program's memory: each row's counts, then its flag.
function rowsArrived({ data }) {
  const p = counting.picture;
  if (!p || data.job !== counting.job || !data.rows) return;
  const heap = module.HEAPU8, flags = module.HEAPU32;
  data.rows.forEach((row, k) => {
    if (row < 0 || row >= p.rows || flags[p.ready / 4 + row] !== 0) return;  // the program counted it meanwhile
    heap.set(data.counts.subarray(k * p.columns, (k + 1) * p.columns), p.counts + row * p.columns);
    flags[p.ready / 4 + row] = 1;
    state.rowsCountedBeside++;
  });
}

function postToWorkers(message) {
  for (const worker of counting.workers) worker.postMessage(message);
}

// What the module calls (web/front_end.cpp, web/counting.cpp).
const bridge = {
  // A picture to count: `rows` rows of `columns` points, a and b the plane
  // coordinates of its columns and rows (doubles); a row's counts go to
  // `counts` + row x columns, then its 32-bit flag at `ready` + 4 x row is
  // set. 0: no workers, the program counts alone.
  countsStart(a, columns, b, rows, counts, ready) {
    if (counting.workers.length === 0) return 0;
    counting.job++;
    counting.picture = { columns, rows, counts, ready };
    const heap = module.HEAPF64;
    const aValues = heap.slice(a / 8, a / 8 + columns), bValues = heap.slice(b / 8, b / 8 + rows);
    const step = counting.workers.length;
    counting.workers.forEach((worker, w) => {
      worker.postMessage({ type: "picture", job: counting.job, a: aValues, b: bValues, columns, first: rows - 1 - w, step });
    });
    return 1;
  },
  // The program has come to row `own` (the rows above are its own): a turn
  // for the rows counted meanwhile to arrive.
  countsCollect(own) {
    postToWorkers({ type: "own", job: counting.job, row: own });
    return bridge.yieldToBrowser();
  },
  // The picture is over: what still comes of it is dropped.
  countsStop() {
    postToWorkers({ type: "stop", job: counting.job });
    counting.picture = null;
    counting.job++;
  },
  // Copies up to `room` typed keys to the module's memory at `address`.
  takeKeys(address, room) {
    const n = Math.min(room, keys.length);
    module.HEAPU8.set(keys.splice(0, n), address);
    return n;
  },
  interrupted: () => interruptRequested,
  pace: () => Number($("pace").value),
  frameDue: () => frameDue,
  setPace(pace) {
    if (warming) return;
    const control = $("pace");
    if (![...control.options].some((o) => Number(o.value) === pace)) {
      control.add(new Option(`${pace} a second`, String(pace)));
    }
    control.value = String(pace);
  },
  present(address, width, height, aspectX, aspectY, indexAddress, paletteAddress, colours) {
    frameDue = false;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      // The unseen run at load makes the canvas ready, the size of its screen
      // and transparent over the canvas's black, so that the first run's
      // presents only draw.
      if (warming) context.putImageData(context.createImageData(width, height), 0, 0);
    }
    if (warming) return;
    // The canvas copies the pixels straight from the module's memory.
    const heap = module.HEAPU8;
    const rgba = new Uint8ClampedArray(heap.buffer, address, width * height * 4);
    context.putImageData(new ImageData(rgba, width, height), 0, 0);
    canvas.style.aspectRatio = `${width * aspectX} / ${height * aspectY}`;
    // The indices are copied into the frame's own array, kept while the size
    // stays: a present allocates nothing the size of a frame.
    const index = frame && frame.index.length === width * height ? frame.index : new Uint8Array(width * height);
    index.set(heap.subarray(indexAddress, indexAddress + width * height));
    frame = {
      width, height, aspectX, aspectY, index,
      palette: heap.slice(paletteAddress, paletteAddress + colours * 3),
    };
  },
  cursor(x, y, lines) {
    if (warming) return;
    const mark = $("cursor");
    mark.hidden = x < 0 || !frame;
    if (mark.hidden) return;
    // An underline on the cell's last two lines, eight pixels wide.
    mark.style.left = `${(100 * x) / frame.width}%`;
    mark.style.top = `${(100 * (y + lines - 2)) / frame.height}%`;
    mark.style.width = `${(100 * 8) / frame.width}%`;
    mark.style.height = `${(100 * 2) / frame.height}%`;
  },
  // Up to `room` pointer events, four doubles each, to the module's memory.
  takePointer(address, room) {
    const n = Math.min(room, pointerQueue.length);
    if (n === 0) return 0;
    const view = new Float64Array(module.HEAPU8.buffer, address, 4 * n);
    pointerQueue.splice(0, n).forEach((event, i) => view.set(event, 4 * i));
    return n;
  },
  // The band being dragged, in the frame's pixels; width 0: none.
  band(x, y, width, height) {
    const mark = $("band");
    mark.hidden = width <= 0 || !frame;
    if (mark.hidden) return;
    mark.style.left = `${(100 * x) / frame.width}%`;
    mark.style.top = `${(100 * y) / frame.height}%`;
    mark.style.width = `${(100 * width) / frame.width}%`;
    mark.style.height = `${(100 * height) / frame.height}%`;
  },
  exploreStatus(text, command) {
    $("explore").textContent = text || "";
    $("explore").title = text || "";
    exploreCommand = command || "";
  },
  // A region asked for: its keys become a history entry and the next run.
  explore(keys, notches = 0, x = 0, y = 0) {
    const params = new URLSearchParams(location.search);
    params.set("program", state.program);
    params.set("keys", keys);
    history.pushState({ depth: depth() + 1, wheel: { notches, x, y } }, "", `?${params}`);
    $("keys").value = keys;
    lastRun = { program: state.program, options: optionsFrom(params) };
    run(lastRun.program, lastRun.options);
  },
  // The program has ended with its picture on the screen, still explorable:
  // the run is over for the page, though the module keeps it until the next.
  ended(status) {
    if (warming) {
      interruptRequested = true;  // nobody explores the unseen picture
      return;
    }
    state.status = status;
    state.phase = "ended";
    state.endedEarly = true;
    showEnded(state.program, status);
  },
  captured() {
    if (warming) return;
    state.captured = true;
    state.capturedAt = performance.now();
    showPicture();
    if (recording) recording.pictureDone();
  },
  yieldToBrowser() {
    noteSlice();
    return new Promise((resolve) => {
      yielded.push(() => {
        sliceStart = performance.now();
        resolve();
      });
      channel.port2.postMessage(0);
    });
  },
  waitForKey() {
    noteSlice();
    if (!state.endedEarly) state.phase = "waiting";
    return new Promise((resolve) => wakers.push(resolve)).then(() => {
      if (!state.endedEarly) state.phase = "running";
      sliceStart = performance.now();
    });
  },
  sleep(ms) {
    noteSlice();
    return new Promise((resolve) => {
      const timer = setTimeout(resolve, ms);
      wakers.push(() => {
        clearTimeout(timer);
        resolve();
      });
    }).then(() => {
      sliceStart = performance.now();
    });
  },
};

// Runs `program` with the machine options in `options` (an array of strings,
// as on a command line); a run in progress is interrupted first. Only the
// latest of the runs asked for meanwhile starts.
let next = null;
let looping = false;

async function run(program, options) {
  next = { program, options };
  if (running) interrupt();
  if (looping) return;
  looping = true;
  while (next) {
    const { program, options } = next;
    next = null;
    await runNow(program, options);
  }
  looping = false;
}

// The module's run of `program` with `options`; resolves to its exit status.
async function callRun(program, options) {
  const strings = options.map((text) => {
    const size = module.lengthBytesUTF8(text) + 1;
    const address = module._malloc(size);
    module.stringToUTF8(text, address, size);
    return address;
  });
  const argv = module._malloc(4 * Math.max(1, strings.length));
  strings.forEach((address, i) => module.HEAPU32.set([address], argv / 4 + i));
  try {
    running = module.ccall("web_run", "number", ["string", "number", "number"],
                           [program, strings.length, argv], { async: true });
    requestAnimationFrame(animationFrame);
    return await running;
  } finally {
    running = null;
    strings.forEach((address) => module._free(address));
    module._free(argv);
  }
}

// While the page loads: the default explorer picture, counted and drawn but
// not shown. The browser first runs a module's code as compiled quickly, and
// a function's optimised code only from its next call on; a picture's loop
// is one long call, so the first picture a user asks for would otherwise be
// drawn by the quickly compiled code throughout.
let warming = false;

async function warmUp() {
  warming = true;
  try {
    await callRun("mandelbrot-explorer", ["--keys=x\\r\\r\\rx\\p{1000000}ab"]);
  } catch {
    // A module that fails here fails the user's run too, and says so there.
  }
  warming = false;
}

async function runNow(program, options) {
  keys = [];
  pointerQueue = [];
  interruptRequested = false;
  Object.assign(state, {
    phase: "running", program, status: null, captured: false, capturedAt: 0,
    longestSliceMs: 0, rowsCountedBeside: 0, messages: "", startedAt: performance.now(), endedEarly: false,
  });
  sliceStart = state.startedAt;
  showRunning(program, options);
  bridge.band(0, 0, 0, 0);
  bridge.exploreStatus("", "");
  // Focusing brings the page's style up to date first: not again when the
  // canvas has it already (see the start-up).
  if (document.activeElement !== canvas) canvas.focus({ preventScroll: true });

  let status;
  try {
    status = await callRun(program, options);
  } catch (error) {
    // The module itself failed (a fault, not a program's end): it cannot run again.
    state.messages += `the machine stopped: ${error}; reload the page to run again\n`;
    $("again").disabled = $("start").disabled = true;
    status = null;
  }
  noteSlice();
  if (module) state.memoryBytes = module.HEAPU8.buffer.byteLength;
  if (state.endedEarly) return state.status;  // its end was shown when it came
  state.status = status;
  state.phase = "ended";
  showEnded(program, status);
  return status;
}

// ---- The page around the canvas ----------------------------------------------

// The run as a command line: each option quoted as a shell would need it.
function describe(program, options) {
  const quote = (text) => (/^[\w@%+=:,./-]+$/.test(text) ? text : `'${text.replace(/'/g, "'\\''")}'`);
  return [program, ...options].map(quote).join(" ");
}

// Once a picture is drawn, the screen is brought into view if it is not (a
// shared link opened on a phone): the screen and the key buttons under it
// where they fit, else the screen alone; the introduction stays above.
function showPicture() {
  const screen = $("screen").getBoundingClientRect();
  if (screen.top >= 0 && screen.bottom <= window.innerHeight) return;
  const keys = document.querySelector(".keys").getBoundingClientRect();
  const bottom = Math.max(screen.bottom, keys.bottom);
  const by = bottom - screen.top <= window.innerHeight ? bottom - window.innerHeight : screen.top;
  window.scrollBy({ top: by, behavior: "instant" });
}

function showRunning(program, options) {
  const running = `Running ${describe(program, options)}`;
  $("running").textContent = running;
  $("running").title = running;
  $("summary").textContent = known(program) ? PROGRAMS[program] : "";
  $("ended").hidden = true;
}

function showEnded(program, status) {
  const why = status === 130 ? " (interrupted)" : "";
  const messages = state.messages ? `: ${state.messages.trim()}` : "";
  const end = status === null ? "did not end" : `ended with status ${status}${why}`;
  $("exit").textContent = `${program} ${end}${messages}`;
  $("ended").hidden = false;
}

// The options a URL (or the form) gives, as command-line options.
function optionsFrom(params) {
  const options = [];
  if (params.has("keys")) options.push(`--keys=${params.get("keys")}`);
  if (params.get("clock")) options.push(`--clock=${params.get("clock")}`);
  if (params.get("pace")) options.push(`--pace=${params.get("pace")}`);
  return options;
}

let lastRun = null;

// A program the page has (not a name every object answers to, as toString).
const known = (program) => Object.prototype.hasOwnProperty.call(PROGRAMS, program);

function startFromForm() {
  const params = new URLSearchParams();
  params.set("program", $("program").value);
  if ($("keys").value) params.set("keys", $("keys").value);
  if ($("clock").value) params.set("clock", $("clock").value);
  lastRun = { program: $("program").value, options: optionsFrom(params) };
  history.replaceState(history.state, "", `?${params}`);
  run(lastRun.program, lastRun.options);
}

// The run a URL names, as at start-up and when Back or Forward reach an entry.
function runFromUrl() {
  const params = new URLSearchParams(location.search);
  const program = params.get("program");
  $("keys").value = params.get("keys") || "";
  $("clock").value = params.get("clock") || "";
  if (!program) return;
  if (!known(program)) {
    $("running").textContent = `There is no program ${JSON.stringify(program)} here.`;
    $("summary").textContent = "";
    return;
  }
  $("program").value = program;
  lastRun = { program, options: optionsFrom(params) };
  run(program, lastRun.options);
}

// What a key typed alone types: its bytes, or null.
function aloneBytes(key) {
  if (keyTable.named.has(key)) return keyTable.named.get(key);
  if (key.length === 1 && key.charCodeAt(0) >= 0x20 && key.charCodeAt(0) < 0x7f) return [key.charCodeAt(0)];
  return null;
}

// What a key pressed in the canvas does, as the keys' table says: the bytes
// it types, "interrupt", or null: nothing of the page's (the browser's own
// keys; Ctrl and Alt together, left to the keyboard's layout). Of the own Alt
// keys the page has Back and Forward, the browser's (its history holds the
// explorer's regions); Alt+Enter, with no full screen here, types Enter.
function keyDoes(event) {
  if (event.ctrlKey && event.key.length === 1) {
    const does = keyTable.ctrl.get(event.key.toUpperCase()) ?? null;
    return does === "interrupt" || !(event.altKey || event.metaKey) ? does : null;
  }
  if (event.metaKey || (event.ctrlKey && event.altKey)) return null;
  const alone = aloneBytes(event.key);
  if (alone && event.altKey) {
    const own = keyTable.alt.get(alone.join(","));
    if (own === "back" || own === "forward") return null;
  }
  return alone;
}

canvas.addEventListener("keydown", (event) => {
  state.inputEvents++;
  const does = keyDoes(event);
  state.lastKey = does;
  if (does === null) return;
  event.preventDefault();
  if (does === "interrupt") interrupt();  // as Ctrl-C in a terminal: the run ends with status 130
  else pushKeys(does);
});
for (const type of ["pointermove", "pointerdown"]) {
  canvas.addEventListener(type, () => state.inputEvents++);
}

// ---- Exploring with the pointer ----------------------------------------------------

// How many regions this page's history holds before the one shown: Back
// goes back through them and never off the page.
const depth = () => (history.state && history.state.depth) || 0;
function goBack() {
  if (depth() > 0) history.back();
}

// The event's point in the frame's pixels.
function framePoint(event) {
  const box = canvas.getBoundingClientRect();
  return [((event.clientX - box.left) * canvas.width) / box.width,
          ((event.clientY - box.top) * canvas.height) / box.height];
}

function sendPointer(kind, event, wheel = 0) {
  if (!running) return;
  pointerQueue.push([kind, ...framePoint(event), wheel]);
  wake();
}

// Touches down now (where each began and where it is); a tap of two fingers
// (no drag, soon lifted) goes back, and two fingers moved apart or together
// zoom by the change in their distance about where their centre began: one
// zoom, when the last is lifted.
const touches = new Map();
let twoFingers = null;
const kTapMs = 600, kTapMove = 10, kLeastPinch = 1.15;
const fingers = () => [...touches.values()];
const spread = ([a, b]) => Math.hypot(a.x - b.x, a.y - b.y);

canvas.addEventListener("pointerdown", (event) => {
  canvas.focus({ preventScroll: true });
  if (event.pointerType === "touch") {
    touches.set(event.pointerId, { x: event.clientX, y: event.clientY, startX: event.clientX, startY: event.clientY });
    if (touches.size === 2) {
      sendPointer(POINTER.back, event);  // the first finger's drag is dropped
      const [a, b] = fingers();
      twoFingers = { at: performance.now(), moved: false, from: spread(fingers()), to: spread(fingers()),
                     centre: { clientX: (a.x + b.x) / 2, clientY: (a.y + b.y) / 2 } };
      return;
    }
    if (touches.size > 2) return;
  } else if (event.button === 2) {
    event.preventDefault();
    goBack();
    return;
  } else if (event.button !== 0) {
    return;  // the mouse's back button: the browser goes back by itself
  }
  canvas.setPointerCapture(event.pointerId);
  sendPointer(POINTER.press, event);
});
canvas.addEventListener("pointermove", (event) => {
  if (event.pointerType === "touch") {
    const finger = touches.get(event.pointerId);
    if (finger) Object.assign(finger, { x: event.clientX, y: event.clientY });
    if (twoFingers && finger && Math.hypot(event.clientX - finger.startX, event.clientY - finger.startY) > kTapMove) {
      twoFingers.moved = true;
    }
    if (twoFingers && touches.size === 2) twoFingers.to = spread(fingers());
    if (touches.size !== 1 || twoFingers) return;
  }
  sendPointer(POINTER.move, event);
});
function pointerEnds(event, cancelled) {
  if (event.pointerType === "touch") {
    touches.delete(event.pointerId);
    if (twoFingers) {
      if (touches.size === 0) {
        const { moved, at, from, to, centre } = twoFingers;
        const tap = !moved && performance.now() - at < kTapMs;
        twoFingers = null;
        if (tap && !cancelled) goBack();
        const scale = from > 0 ? to / from : 1;
        if (moved && !cancelled && (scale > kLeastPinch || scale < 1 / kLeastPinch)) {
          sendPointer(POINTER.pinch, centre, scale);
        }
      }
      return;
    }
  } else if (event.button !== 0) {
    return;
  }
  sendPointer(cancelled ? POINTER.back : POINTER.release, event);
}
canvas.addEventListener("pointerup", (event) => pointerEnds(event, false));
canvas.addEventListener("pointercancel", (event) => pointerEnds(event, true));
canvas.addEventListener("pointerleave", (event) => {
  if (event.pointerType !== "touch") sendPointer(POINTER.leave, event);
});
canvas.addEventListener("contextmenu", (event) => event.preventDefault());
// A notch of the wheel zooms twice; a trackpad's stream of small turns is
// taken as one notch at most so often.
const kWheelMs = 250;
let lastWheel = -Infinity;
canvas.addEventListener("wheel", (event) => {
  event.preventDefault();
  if (event.deltaY === 0 || performance.now() - lastWheel < kWheelMs) return;
  lastWheel = performance.now();
  const turn = event.deltaY < 0 ? 1 : -1;
  // A notch undoing the wheel's zoom that made this picture, the pointer at
  // its pixel, goes back to exactly the picture before (the program's own
  // history starts afresh at each run; the page's history is the page's).
  const [fx, fy] = framePoint(event);
  const step = history.state && history.state.wheel;
  if (running && step && step.notches === -turn && step.x === Math.floor(fx) && step.y === Math.floor(fy)) {
    goBack();
    return;
  }
  sendPointer(POINTER.wheel, event, turn);
}, { passive: false });
window.addEventListener("popstate", () => {
  if (module) runFromUrl();
});

const buttonKeys = { "key-enter": [0x0d], "key-z": [0x7a], "key-any": [0x20] };
for (const [id, bytes] of Object.entries(buttonKeys)) {
  $(id).addEventListener("click", () => {
    state.inputEvents++;
    pushKeys(bytes);
    canvas.focus();
  });
}

// Each saved PNG is numbered, as the window's F12 numbers its own; an
// explorer's carries the command line that draws it again in its Comment.
let saves = 0;
$("save").addEventListener("click", async () => {
  if (!frame) return;
  const blob = await encodePng(frame, exploreCommand);
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = `${state.program || "z100"}-${String(++saves).padStart(4, "0")}.png`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
});

// ---- Recording ------------------------------------------------------------------
// The record button records the canvas as the program draws (the browser's
// own video recorder, WebM) and offers the file once the picture is done, or
// when pressed again. Pressed with the picture already done, it runs the
// program again to record its drawing.
let recording = null;

function startRecording() {
  if (recording || typeof MediaRecorder === "undefined" || !canvas.captureStream) return false;
  const stream = canvas.captureStream(25);
  const type = ["video/webm;codecs=vp9", "video/webm;codecs=vp8", "video/webm"].find((t) =>
    MediaRecorder.isTypeSupported(t));
  const recorder = new MediaRecorder(stream, type ? { mimeType: type } : {});
  const chunks = [];
  const program = state.program || "z100";
  recorder.addEventListener("dataavailable", (event) => event.data.size && chunks.push(event.data));
  recorder.addEventListener("stop", () => {
    stream.getTracks().forEach((track) => track.stop());
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob(chunks, { type: "video/webm" }));
    link.download = `${program}.webm`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  });
  recording = {
    stop() {
      if (recording !== this) return;
      recording = null;
      $("record").textContent = "record";
      recorder.stop();
    },
    // The last frame shown a moment before the file ends.
    pictureDone() {
      setTimeout(() => this.stop(), 500);
    },
  };
  recorder.start();
  $("record").textContent = "stop recording";
  return true;
}

$("record").addEventListener("click", () => {
  if (recording) {
    recording.stop();
    return;
  }
  const drawing = state.phase === "running" && !state.captured;
  if (!startRecording()) {
    state.messages += "this browser cannot record the canvas\n";
    return;
  }
  if (!drawing && lastRun) run(lastRun.program, lastRun.options);
  canvas.focus();
});

$("pace").addEventListener("change", () => wake());
$("choose").addEventListener("submit", (event) => {
  event.preventDefault();
  startFromForm();  // the Run button, or Enter in a field
});
$("again").addEventListener("click", () => lastRun && run(lastRun.program, lastRun.options));

for (const [name, summary] of Object.entries(PROGRAMS)) {
  $("program").add(new Option(`${name}: ${summary}`, name));
}

// ---- Start-up ------------------------------------------------------------------

(async () => {
  const workers = startCounting();
  module = await createZ100({
    page: bridge,
    print: (text) => console.log(text),
    printErr: (text) => {
      state.messages += text + "\n";
      console.warn(text);
    },
  });
  const table = JSON.parse(module.ccall("web_keys", "string", [], []));
  keyTable = Object.fromEntries(Object.entries(table).map(([part, rows]) => [part, new Map(Object.entries(rows))]));
  await workers;
  await warmUp();
  // The page as loaded is drawn (its layout, the canvas, the focus of the run
  // the URL names), and what the browser does once a page has loaded is done,
  // before a run starts, rather than at the first run's first turns.
  if (new URLSearchParams(location.search).has("program")) canvas.focus({ preventScroll: true });
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  await new Promise((resolve) => {
    if (window.requestIdleCallback) requestIdleCallback(resolve, { timeout: 200 });
    else setTimeout(resolve, 0);
  });
  state.phase = "ready";
  $("start").disabled = false;
  runFromUrl();
})();
