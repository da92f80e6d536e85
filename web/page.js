// The page and its worker, in one script. Emscripten's loader (createVeldor)
// and the machine files (VELDOR_MACHINES) come before this in veldor.js.
//
// The worker runs the program on the simulated PC: a run waits for keys
// without blocking anything, and a long poll of a busy drive keeps only the
// worker busy. The page draws the screens the worker hands it with a
// second instance of the same module, so that the canvas shows exactly what
// veldor-sim --png would write.
'use strict';

// The VGA toggles blinking text every 32 frames at 70 frames a second.
const BLINK_PHASE_MS = 457;
// How long a busy worker has to end its run after Stop before it is ended
// where it stands.
const STOP_GRACE_MS = 300;
const PAGE_BYTES = 4000;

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

function workerMain() {
  let pending = [];       // the codes after the first of a key that gives two
  let keyWaiter = null;   // resolves the program's wait for a key
  let stopAsked = false;

  const ready = createVeldor({
    showScreen(page, mode, output) {
      postMessage({ type: 'screen', page, mode, output }, [page.buffer, output.buffer]);
    },
    nextKey() {
      if (stopAsked) return Promise.resolve(-1);
      if (pending.length > 0) return Promise.resolve(pending.shift());
      postMessage({ type: 'key-wait' });
      return new Promise((resolve) => { keyWaiter = resolve; });
    },
  });

  function answerWait(code) {
    const waiter = keyWaiter;
    keyWaiter = null;
    if (waiter) waiter(code);
  }

  async function run(module, message) {
    // On the heap, not on the stack as ccall would put them: a pasted text
    // may be of any size.
    const texts = [message.machine, message.path, message.tail].map((text) => {
      const size = module.lengthBytesUTF8(text) + 1;
      const pointer = module._malloc(size);
      module.stringToUTF8(text, pointer, size);
      return pointer;
    });
    const ran = await module.ccall('page_run', 'number', ['number', 'number', 'number'], texts,
                                   { async: true });
    texts.forEach((pointer) => module._free(pointer));
    return {
      type: 'ended',
      ran: ran === 0,
      message: module.ccall('page_message', 'string', [], []),
      errorlevel: module._page_errorlevel(),
      meaning: module.ccall('page_errorlevel_meaning', 'string', [], []),
    };
  }

  self.onmessage = async (event) => {
    const message = event.data;
    if (message.type === 'key' && keyWaiter) {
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
        postMessage({ type: 'ended', ran: false, errorlevel: -1,
                      message: `The page failed while it ran the program: ${error}` });
      }
    }
  };
}

function pageMain() {
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const context = canvas.getContext('2d');
  const machineChoice = $('machine');
  const machineText = $('machine-text');
  const commandLine = $('command-line');
  const stopButton = $('stop');
  const output = $('output');
  const ending = $('ending');

  let painter = null;
  let shown = null;          // the page, mode and phases on the canvas
  let blinkHidden = false;
  let worker = null;
  let waitingForKey = false;
  let stopTimer = null;
  let screens = 0;           // handed over by this run's worker

  // The comment lines at the top of a machine file say what it shows.
  function notes(text) {
    const lines = [];
    for (const line of text.split('\n')) {
      if (!line.startsWith('#')) break;
      lines.push(line.replace(/^# ?/, ''));
    }
    return lines.join('\n');
  }

  for (const machine of VELDOR_MACHINES) {
    const option = document.createElement('option');
    option.value = machine.name;
    option.textContent = machine.name + '.toml';
    option.title = notes(machine.text);
    machineChoice.appendChild(option);
  }
  function chooseMachine() {
    const machine = VELDOR_MACHINES.find((m) => m.name === machineChoice.value);
    machineText.value = machine.text;
    $('machine-notes').textContent = notes(machine.text);
  }
  machineChoice.value = 'healthy';
  machineChoice.addEventListener('change', chooseMachine);
  chooseMachine();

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

  // Standard output as the PC's bytes: one character each.
  function showOutput(bytes) {
    output.textContent = String.fromCharCode(...bytes).replace(/\r\n/g, '\n');
    output.dataset.bytes = Array.from(bytes).join(',');
  }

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

  function onWorkerMessage(event) {
    const message = event.data;
    if (message.type === 'screen') {
      screens += 1;
      document.body.dataset.screens = screens;
      shown = { page: message.page, mode: message.mode, blinks: false, number: String(screens) };
      showOutput(message.output);
      drawSoon();
    } else if (message.type === 'key-wait') {
      waitingForKey = true;
      document.body.dataset.state = 'key-wait';
      setEnding('The program waits for a key.', false);
    } else if (message.type === 'ended') {
      if (message.ran && message.errorlevel >= 0) {
        setEnding('Errorlevel ' + message.errorlevel + ': ' + message.meaning + '.', false);
      } else {
        setEnding(message.message, true);
      }
      ending.dataset.errorlevel = message.errorlevel;
      runEnded();
    }
  }

  function newWorker() {
    if (worker) worker.terminate();
    worker = new Worker('veldor.js');
    worker.onmessage = onWorkerMessage;
    worker.onerror = (event) => {
      setEnding('The page could not run the program: ' + event.message, true);
      runEnded();
    };
  }

  function run(tail) {
    newWorker();
    clearTimeout(stopTimer);
    waitingForKey = false;
    document.body.dataset.state = 'running';
    screens = 0;
    document.body.dataset.screens = screens;
    shown = null;
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
    delete canvas.dataset.drawn;
    showOutput(new Uint8Array());
    setEnding('', false);
    delete ending.dataset.errorlevel;
    stopButton.disabled = false;
    const path = machineChoice.value + '.toml';
    worker.postMessage({ type: 'run', machine: machineText.value, path, tail });
    canvas.focus();
  }

  $('run').addEventListener('click', () => run(commandLine.value));
  for (const id of ['run-a', 'run-i', 'run-help']) {
    $(id).addEventListener('click', (event) => {
      commandLine.value = event.target.dataset.line;
      run(commandLine.value);
    });
  }
  commandLine.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') run(commandLine.value);
  });

  stopButton.addEventListener('click', () => {
    stopButton.disabled = true;
    worker.postMessage({ type: 'stop' });
    // A worker deep in a poll reads no messages: end it where it stands,
    // with the screen it showed last.
    stopTimer = setTimeout(() => {
      newWorker();
      setEnding(painter.module.ccall('page_stopped_message', 'string', [], []), true);
      ending.dataset.errorlevel = -1;
      runEnded();
    }, STOP_GRACE_MS);
  });

  canvas.addEventListener('keydown', (event) => {
    // veldor-sim's escape key stops the run here too.
    if (event.ctrlKey && event.code === 'BracketRight') {
      event.preventDefault();
      if (!stopButton.disabled) stopButton.click();
      return;
    }
    const codes = keyCodes(event);
    if (!codes) return;
    event.preventDefault();
    // Keys typed while the program is not waiting for one do not count.
    if (!waitingForKey) return;
    waitingForKey = false;
    document.body.dataset.state = 'running';
    setEnding('', false);
    worker.postMessage({ type: 'key', codes });
  });

  createVeldor({}).then((module) => {
    const palette = module.HEAPU8.slice(module._page_palette(), module._page_palette() + 48);
    painter = { module, palette };
    drawSoon();
    document.body.dataset.painter = 'ready';
    run(commandLine.value);
  });
}

if (typeof document === 'undefined') {
  workerMain();
} else {
  pageMain();
}
