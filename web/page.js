// The page and its worker, in one script. Emscripten's loader (createVeldor)
// and the machine files (VELDOR_MACHINES) come before this in veldor.js.
//
// The worker runs the program on the simulated PC: a run waits for keys
// without blocking anything, and a long poll of a busy drive keeps only the
// worker busy. The page draws the screens the worker hands it with a
// second instance of the same module, so that the canvas shows exactly what
// veldor-sim --png would write. The page downloads and compiles veldor.wasm
// once and hands the compiled module to each worker it starts.
'use strict';

// The VGA toggles blinking text every 32 frames at 70 frames a second.
const BLINK_PHASE_MS = 457;
// How long a busy worker has to end its run after Stop before it is ended
// where it stands.
const STOP_GRACE_MS = 300;
const PAGE_BYTES = 4000;
// The command line of the page's first run, and of a machine whose notes
// give none.
const DEFAULT_LINE = 'p1615 p21024 s1820 s2969';
// A poll that gives the same status more often than this is the drive's
// own for ever, as far as anyone waiting can tell.
const READS_FOR_EVER = 2 ** 53;

// The PC's keys without a character, as 0 and their scan code (the codes
// veldor-sim gives the same keys of a terminal).
const SCAN_CODES = {
  ArrowUp: 0x48, ArrowDown: 0x50, ArrowRight: 0x4D, ArrowLeft: 0x4B,
  Home: 0x47, End: 0x4F, Insert: 0x52, Delete: 0x53, PageUp: 0x49, PageDown: 0x51,
  F1: 0x3B, F2: 0x3C, F3: 0x3D, F4: 0x3E, F5: 0x3F, F6: 0x40, F7: 0x41, F8: 0x42,
  F9: 0x43, F10: 0x44, F11: 0x85, F12: 0x86,
};
const CHARACTER_KEYS = { Enter: 13, Backspace: 8, Tab: 9, Escape: 27 };

// The key codes the PC's keyboard gives for a browser key, or null.
function keyCodes(event) {
  if (event.altKey || event.metaKey) return null;
  if (event.key in SCAN_CODES) return [0, SCAN_CODES[event.key]];
  if (event.key in CHARACTER_KEYS) return [CHARACTER_KEYS[event.key]];
  if (event.key.length !== 1) return null;
  const code = event.key.toUpperCase().charCodeAt(0);
  if (event.ctrlKey) {
    // Ctrl with a letter gives the control codes 1-26, as Ctrl-C gives 3.
    return code >= 0x41 && code <= 0x5A ? [code - 0x40] : null;
  }
  const character = event.key.charCodeAt(0);
  return character < 0x80 ? [character] : null;
}

// The words after "with veldor" in a machine file's notes that read as
// VELDOR's arguments: "With veldor p11024 s1820:" gives "p11024 s1820",
// "With veldor /S every disk ..." gives "/S". null when there is none.
function exampleLine(notesText) {
  const found = /\bwith veldor ([^]*)/i.exec(notesText.replace(/\s+/g, ' '));
  if (!found) return null;
  const words = [];
  for (const word of found[1].split(' ')) {
    const bare = word.replace(/[:,.;]$/, '');
    if (!/^(\/[A-Za-z?]|[pPsS][12]\d*)$/.test(bare)) break;
    words.push(bare);
    if (bare !== word) break;
  }
  return words.length > 0 ? words.join(' ') : null;
}

// A copy of `bytes` on the module's heap, followed by a NUL.
function onHeap(module, bytes) {
  const pointer = module._malloc(bytes.length + 1);
  module.HEAPU8.set(bytes, pointer);
  module.HEAPU8[pointer + bytes.length] = 0;
  return pointer;
}

// An instance of the module compiled once by the page.
function instanceOf(compiled, hooks) {
  return createVeldor(Object.assign({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
      return {};
    },
  }, hooks));
}

function workerMain() {
  let pending = [];       // the codes after the first of a key that gives two
  let keyWaiter = null;   // resolves the program's wait for a key
  let stopAsked = false;
  let ready = null;

  const hooks = {
    showScreen(page, mode, output) {
      postMessage({ type: 'screen', page, mode, output }, [page.buffer, output.buffer]);
    },
    longPoll(port, drive, reads) {
      postMessage({ type: 'poll', port, drive, reads });
    },
    nextKey() {
      if (stopAsked) return Promise.resolve(-1);
      if (pending.length > 0) return Promise.resolve(pending.shift());
      postMessage({ type: 'key-wait' });
      return new Promise((resolve) => { keyWaiter = resolve; });
    },
  };

  function answerWait(code) {
    const waiter = keyWaiter;
    keyWaiter = null;
    if (waiter) waiter(code);
  }

  async function run(module, message) {
    // On the heap, not on the stack as ccall would put them: a pasted text
    // may be of any size. The machine text goes with its length, as a NUL
    // in it is the machine file's, to be refused as veldor-sim refuses it.
    const encoder = new TextEncoder();
    const texts = [message.machine, encoder.encode(message.path), encoder.encode(message.tail)]
      .map((bytes) => onHeap(module, bytes));
    const ran = await module.ccall(
      'page_run', 'number', ['number', 'number', 'number', 'number', 'number'],
      [texts[0], message.machine.length, texts[1], texts[2], message.redirected ? 1 : 0],
      { async: true });
    texts.forEach((pointer) => module._free(pointer));
    return {
      type: 'ended',
      ran: ran === 0,
      how: module._page_ending(),
      message: module.ccall('page_message', 'string', [], []),
      errorlevel: module._page_errorlevel(),
      meaning: module.ccall('page_errorlevel_meaning', 'string', [], []),
    };
  }

  self.onmessage = async (event) => {
    const message = event.data;
    if (message.type === 'module') {
      ready = instanceOf(message.module, hooks);
    } else if (message.type === 'warm-up') {
      (await ready)._page_warm_up();
      postMessage({ type: 'warm' });
    } else if (message.type === 'key' && keyWaiter) {
      pending = message.codes.slice(1);
      answerWait(message.codes[0]);
    } else if (message.type === 'stop') {
      stopAsked = true;
      answerWait(-1);
    } else if (message.type === 'run') {
      try {
        postMessage(await run(await ready, message));
      } catch (error) {
        // A fault of the page's own, not the program's: said, never hidden.
        postMessage({ type: 'ended', ran: false, fault: true, errorlevel: -1,
                      message: `The page failed while it ran VELDOR: ${error}` });
      }
    }
  };
}

// How the page ended a run, by what the user did.
const STOPPED_BY = {
  button: 'Stopped by the Stop button before VELDOR ended: the screen stays as it was.',
  key: 'Stopped by Ctrl-] before VELDOR ended: the screen stays as it was.',
};
// How page_run tells why a run ended (web/page_run.cpp).
const ENDED_BY_STOP = 1;
const ENDED_BY_VIOLATION = 2;

// A place as the program names it: p or s for the controller's port, 1 or
// 2 for its drive.
function place(port, drive) {
  return ((port & ~7) === 0x1F0 ? 'p' : 's') + (drive + 1);
}

function pageMain() {
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const context = canvas.getContext('2d');
  const machineChoice = $('machine');
  const machineText = $('machine-text');
  const commandLine = $('command-line');
  const redirected = $('redirected');
  const stopButton = $('stop');
  const output = $('output');
  const outputNote = $('output-note');
  const ending = $('ending');

  let painter = null;
  let compiled = null;       // veldor.wasm, compiled once
  let shown = null;          // the page, mode and phases on the canvas
  let blinkHidden = false;
  let worker = null;
  let waitingForKey = false;
  let stopTimer = null;
  let stoppedBy = null;      // 'button' or 'key' once the user stops the run
  let screens = 0;           // handed over by this run's worker
  let runs = 0;
  let longPolls = 0;         // the long polls of a busy drive in this run
  let loadedFile = null;     // { name, bytes } of a file from the user's disk, until edited

  // The comment lines at the top of a machine file say what it shows.
  function notes(text) {
    const lines = [];
    for (const line of text.split('\n')) {
      if (!line.startsWith('#')) break;
      lines.push(line.replace(/^# ?/, ''));
    }
    return lines.join('\n');
  }

  const machineNamed = (name) => VELDOR_MACHINES.find((m) => m.name === name);

  for (const machine of VELDOR_MACHINES) {
    const option = document.createElement('option');
    option.value = machine.name;
    option.textContent = machine.name + '.toml';
    option.title = notes(machine.text);
    machineChoice.appendChild(option);
  }

  function showMachine(text) {
    machineText.value = text;
    $('machine-notes').textContent = notes(text);
  }

  // The screen, the output and the ending of the last run, gone.
  function clearRun() {
    screens = 0;
    document.body.dataset.screens = screens;
    shown = null;
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
    delete canvas.dataset.drawn;
    showOutput(new Uint8Array());
    setEnding('', false);
    delete ending.dataset.errorlevel;
  }

  // Choosing a machine ends the run there is, and offers the machine's own
  // command line.
  function chooseMachine() {
    const machine = machineNamed(machineChoice.value);
    loadedFile = null;
    showMachine(machine.text);
    commandLine.value = exampleLine(notes(machine.text)) || DEFAULT_LINE;
    endWorker();
    clearRun();
  }
  machineChoice.addEventListener('change', chooseMachine);
  machineText.addEventListener('input', () => { loadedFile = null; });

  $('machine-file').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    showMachine(new TextDecoder().decode(bytes));
    loadedFile = { name: file.name, bytes };
    event.target.value = '';
    endWorker();
    clearRun();
  });

  // The machine to run: its bytes, and the name its messages give.
  function machineToRun() {
    if (loadedFile) return { bytes: loadedFile.bytes, name: loadedFile.name };
    const bytes = new TextEncoder().encode(machineText.value);
    const chosen = machineNamed(machineChoice.value);
    const name = chosen && chosen.text === machineText.value ? chosen.name + '.toml' : 'pasted.toml';
    return { bytes, name };
  }

  // --- the address: the machine and the command line of the run -----------

  function writeAddress() {
    const fields = new URLSearchParams();
    const chosen = machineNamed(machineChoice.value);
    if (!loadedFile && chosen && chosen.text === machineText.value) {
      fields.set('machine', chosen.name);
    } else {
      fields.set('text', machineText.value);
      if (loadedFile) fields.set('name', loadedFile.name);
    }
    fields.set('line', commandLine.value);
    if (redirected.checked) fields.set('redirected', '1');
    try {
      history.replaceState(null, '', '#' + fields.toString());
    } catch {
      // A text too long for an address: the address names no run rather
      // than the last one.
      history.replaceState(null, '', location.pathname);
    }
  }

  // The run an address names, or the default run for none; false for an
  // address that names a machine the page does not have.
  function readAddress() {
    const fields = new URLSearchParams(location.hash.slice(1));
    const named = fields.get('machine');
    const chosen = machineNamed(named || 'healthy');
    if (!chosen) {
      setEnding(`The address names a machine that the page does not have: ${named}.toml. ` +
                'Choose one above.', true);
      document.body.dataset.state = 'ended';
      return false;
    }
    machineChoice.value = chosen.name;
    showMachine(fields.has('text') ? fields.get('text') : chosen.text);
    loadedFile = null;
    if (fields.has('text') && fields.has('name')) {
      loadedFile = { name: fields.get('name'), bytes: new TextEncoder().encode(fields.get('text')) };
    }
    commandLine.value = fields.has('line') ? fields.get('line') : DEFAULT_LINE;
    redirected.checked = fields.get('redirected') === '1';
    return true;
  }

  // --- the screen --------------------------------------------------------

  // The page handed over, in the module's memory for as long as `use` runs.
  function withPage(use) {
    const { module } = painter;
    const pointer = module._malloc(PAGE_BYTES);
    module.HEAPU8.set(shown.page, pointer);
    try {
      return use(module, pointer);
    } finally {
      module._free(pointer);
    }
  }

  function draw() {
    if (!painter || !shown) return;
    const { palette } = painter;
    withPage((module, page) => {
      shown.blinks = module._page_blinks(page, shown.mode) !== 0;
      const pixels = module._page_paint(page, shown.mode, shown.blinks && blinkHidden ? 1 : 0);
      const width = module._page_width();
      const height = module._page_height();
      const image = context.createImageData(width, height);
      for (let at = 0; at < width * height; ++at) {
        const colour = module.HEAPU8[pixels + at] * 3;
        image.data[at * 4] = palette[colour];
        image.data[at * 4 + 1] = palette[colour + 1];
        image.data[at * 4 + 2] = palette[colour + 2];
        image.data[at * 4 + 3] = 255;
      }
      context.putImageData(image, 0, 0);
      canvas.dataset.drawn = shown.number;
      canvas.dataset.blink = shown.blinks && blinkHidden ? 'hidden' : 'shown';
    });
  }

  let drawPending = false;
  function drawSoon() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(() => { drawPending = false; draw(); });
  }

  setInterval(() => {
    blinkHidden = !blinkHidden;
    if (shown && shown.blinks) drawSoon();
  }, BLINK_PHASE_MS);

  // --- standard output ---------------------------------------------------

  // Standard output in the PC's characters, a line break for each CR LF.
  function showOutput(bytes) {
    let text = '';
    for (let at = 0; at < bytes.length; ++at) {
      const byte = bytes[at];
      if (byte === 13 && bytes[at + 1] === 10) continue;
      text += byte === 10 || byte === 9 ? String.fromCharCode(byte) : painter.characters[byte];
    }
    output.textContent = text;
    output.dataset.bytes = Array.from(bytes).join(',');
  }

  function describeOutput() {
    outputNote.textContent = redirected.checked
      ? 'As the file holds it after VELDOR ... > VELDOR.LOG: a line for each report, ' +
        'each about a drive starting with its place (p1, p2, s1, s2).'
      : 'As VELDOR wrote it to the console, where it shows on the screen above at the ' +
        'places the program gives it (the parked cylinders in the status screen, one ' +
        'after the other with nothing between). Tick "to a file" for the log of ' +
        'VELDOR ... > VELDOR.LOG, a line for each report with its place.';
  }
  redirected.addEventListener('change', describeOutput);

  // --- the run -----------------------------------------------------------

  function setEnding(text, refused) {
    ending.textContent = text;
    ending.className = refused ? 'refused' : '';
  }

  function runEnded() {
    clearTimeout(stopTimer);
    stopTimer = null;
    waitingForKey = false;
    stopButton.disabled = true;
    document.body.dataset.state = 'ended';
  }

  function stoppedEnding() {
    setEnding(STOPPED_BY[stoppedBy || 'button'], true);
    ending.dataset.errorlevel = -1;
  }

  function onWorkerMessage(event) {
    const message = event.data;
    if (message.type === 'screen') {
      screens += 1;
      document.body.dataset.screens = screens;
      shown = { page: message.page, mode: message.mode, blinks: false, number: String(screens) };
      showOutput(message.output);
      drawSoon();
    } else if (message.type === 'poll') {
      const reads = message.reads >= READS_FOR_EVER ? 'for ever'
        : `for ${message.reads.toLocaleString('en')} more reads`;
      longPolls += 1;
      document.body.dataset.longPolls = longPolls;
      setEnding(`VELDOR is running: it waits for the drive at ${place(message.port, message.drive)} ` +
                `(status port ${message.port.toString(16).toUpperCase()}h), which stays busy ` +
                `${reads}.`, false);
    } else if (message.type === 'key-wait') {
      waitingForKey = true;
      document.body.dataset.state = 'key-wait';
      setEnding('VELDOR waits for a key.', false);
    } else if (message.type === 'ended') {
      if (message.ran && message.how === ENDED_BY_STOP) {
        stoppedEnding();
      } else if (message.ran && message.how === ENDED_BY_VIOLATION) {
        setEnding('The simulated PC stopped VELDOR: ' + message.message, true);
      } else if (message.ran) {
        setEnding('Errorlevel ' + message.errorlevel + ': ' + message.meaning + '.', false);
      } else if (message.fault) {
        setEnding(message.message, true);
      } else {
        setEnding('VELDOR does not run: ' + message.message, true);
      }
      ending.dataset.errorlevel = message.ran && message.how === 0 ? message.errorlevel : -1;
      runEnded();
    }
  }

  // Ends the worker where it stands, with the run it holds.
  function endWorker() {
    if (worker) worker.terminate();
    worker = null;
    runEnded();
  }

  function newWorker() {
    endWorker();
    worker = new Worker('veldor.js');
    worker.onmessage = onWorkerMessage;
    worker.onerror = (event) => {
      setEnding('The page could not run VELDOR: ' + event.message, true);
      runEnded();
    };
    worker.postMessage({ type: 'module', module: compiled });
  }

  function run(tail) {
    // Each run in a worker of its own: the last one may be deep in a poll.
    newWorker();
    runs += 1;
    document.body.dataset.runs = runs;
    longPolls = 0;
    document.body.dataset.longPolls = longPolls;
    stoppedBy = null;
    document.body.dataset.state = 'running';
    clearRun();
    describeOutput();
    setEnding('VELDOR is running.', false);
    stopButton.disabled = false;
    const machine = machineToRun();
    writeAddress();
    worker.postMessage({ type: 'run', machine: machine.bytes, path: machine.name, tail,
                         redirected: redirected.checked });
    canvas.focus();
  }

  $('run').addEventListener('click', () => run(commandLine.value));
  for (const id of ['run-a', 'run-i', 'run-s', 'run-help']) {
    $(id).addEventListener('click', (event) => {
      commandLine.value = event.target.dataset.line;
      run(commandLine.value);
    });
  }
  commandLine.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') run(commandLine.value);
  });

  function stop(by) {
    if (stopButton.disabled) return;
    stopButton.disabled = true;
    stoppedBy = by;
    worker.postMessage({ type: 'stop' });
    // A worker deep in a poll reads no messages: end it where it stands,
    // with the screen it showed last.
    stopTimer = setTimeout(() => {
      endWorker();
      stoppedEnding();
    }, STOP_GRACE_MS);
  }
  stopButton.addEventListener('click', () => stop('button'));

  // A key for the program; keys typed while it is not waiting for one do
  // not count.
  function press(codes) {
    if (!waitingForKey) return;
    waitingForKey = false;
    document.body.dataset.state = 'running';
    setEnding('VELDOR is running.', false);
    worker.postMessage({ type: 'key', codes });
  }
  for (const button of document.querySelectorAll('[data-key]')) {
    button.addEventListener('click', () => press([Number(button.dataset.key)]));
  }

  canvas.addEventListener('keydown', (event) => {
    // veldor-sim's escape key stops the run here too.
    if (event.ctrlKey && event.code === 'BracketRight') {
      event.preventDefault();
      stop('key');
      return;
    }
    const codes = keyCodes(event);
    if (!codes) return;
    event.preventDefault();
    press(codes);
  });

  window.addEventListener('hashchange', () => {
    endWorker();
    clearRun();
    if (readAddress()) run(commandLine.value);
  });
  // The address's machine and command line are there before the program is.
  const addressRead = readAddress();

  // veldor.wasm once, for the painter and for every worker.
  WebAssembly.compileStreaming(fetch('veldor.wasm')).then((module) => {
    compiled = module;
    return instanceOf(compiled, {});
  }).then((module) => {
    const palette = module.HEAPU8.slice(module._page_palette(), module._page_palette() + 48);
    const characters = [];
    for (let code = 0; code < 256; ++code) {
      characters.push(String.fromCodePoint(module._page_code_point(code)));
    }
    painter = { module, palette, characters };
    drawSoon();
    document.body.dataset.painter = 'ready';
    if (addressRead) run(commandLine.value);
    warmUp();
  });

  // The poll's code run once in a worker of its own, so that the browser
  // has its fastest code ready before a long poll (page_warm_up).
  function warmUp() {
    const warm = new Worker('veldor.js');
    warm.onmessage = () => {
      warm.terminate();
      document.body.dataset.warm = 'yes';
    };
    warm.postMessage({ type: 'module', module: compiled });
    warm.postMessage({ type: 'warm-up' });
  }
}

if (typeof document === 'undefined') {
  workerMain();
} else {
  pageMain();
}
