// Timers for the page's waits that keep their time in a hidden tab: a browser slows the page's
// own timers there (to once a second, or once a minute), but not a worker's. Without workers
// (Node, in the unit tests) they are the page's own timers.

const kWorkerSource = `
const timers = new Map();
onmessage = ({ data }) => {
  if (data.cancel) {
    clearTimeout(timers.get(data.id));
    timers.delete(data.id);
    return;
  }
  timers.set(data.id, setTimeout(() => {
    timers.delete(data.id);
    postMessage(data.id);
  }, data.ms));
};
`;

let worker = null;
let nextId = 1;
const callbacks = new Map();

function timerWorker() {
  if (worker !== null) return worker;
  try {
    worker = new Worker(URL.createObjectURL(new Blob([kWorkerSource], { type: 'text/javascript' })));
    worker.onmessage = ({ data: id }) => {
      const callback = callbacks.get(id);
      callbacks.delete(id);
      callback?.();
    };
  } catch {
    worker = false; // a page whose policy forbids it: its own timers are all there is
  }
  return worker;
}

function useWorker() {
  return typeof Worker === 'function' && typeof Blob === 'function' && timerWorker() !== false;
}

// A worker takes about 10 ms to start: started with the page, so that the first wait is on time.
if (typeof Worker === 'function' && typeof Blob === 'function') timerWorker();

// setTimeout and clearTimeout with a worker behind them.
export const steadyTimers = {
  setTimeout(callback, ms) {
    if (!useWorker()) return { page: setTimeout(callback, ms) };
    const id = nextId++;
    callbacks.set(id, callback);
    worker.postMessage({ id, ms });
    return { id };
  },
  clearTimeout(timer) {
    if (timer === null || timer === undefined) return;
    if (timer.page !== undefined) {
      clearTimeout(timer.page);
      return;
    }
    callbacks.delete(timer.id);
    worker.postMessage({ id: timer.id, cancel: true });
  },
};

// Resolves once `clock()` has reached `when`, never before. Timers come in whole milliseconds
// and may fire a little early or late: it asks for the nearest whole millisecond (at least one)
// and looks again, so it is rarely more than a timer's own lateness behind.
export function sleepUntil(when, clock = () => performance.now(), timers = steadyTimers) {
  return new Promise((resolve) => {
    const look = () => {
      const left = when - clock();
      if (left <= 0) {
        resolve();
      } else {
        // Never 0: on a coarse clock a timer of none would be asked for again and again.
        timers.setTimeout(look, Math.max(1, Math.round(left)));
      }
    };
    look();
  });
}

// Resolves `ms` milliseconds from now, never before.
export function sleepFor(ms, clock = () => performance.now(), timers = steadyTimers) {
  return sleepUntil(clock() + ms, clock, timers);
}
