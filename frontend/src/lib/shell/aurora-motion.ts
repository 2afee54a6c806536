// The drifting backdrop sits under everything: without GPU compositing every step of it redraws
// the whole window, blurred glass included. It stops (`aurora-paused`) while nobody can be
// watching it: the window hidden, another window focused, or no input for AURORA_IDLE_MS. It
// rests (`aurora-resting`) while the user is typing, scrolling or clicking, so it does not
// compete with the frame that shows their input, and drifts again once they pause.
export const AURORA_REST_MS = 1500;
export const AURORA_IDLE_MS = 20_000;

const INPUT_EVENTS = ['keydown', 'wheel', 'pointerdown', 'touchstart', 'scroll'] as const;
// Someone moving the pointer over the window is looking at it, but is not busy.
const PRESENCE_EVENTS = ['pointermove', ...INPUT_EVENTS] as const;

export function watchAuroraMotion(root: HTMLElement, doc: Document = document): () => void {
  const win = doc.defaultView ?? window;
  let restTimer: ReturnType<typeof setTimeout> | undefined;
  let idleTimer: ReturnType<typeof setTimeout> | undefined;
  let lastPresence = performance.now();
  let idle = false;
  let blurred = false;

  const sync = () => root.classList.toggle('aurora-paused', doc.hidden || blurred || idle);
  // One timer for the idle time: moving the pointer only stamps the time, and the timer, when
  // it fires early, waits out the rest.
  const watchIdle = () => {
    const left = lastPresence + AURORA_IDLE_MS - performance.now();
    if (left > 0) idleTimer = setTimeout(watchIdle, left);
    else {
      idleTimer = undefined;
      idle = true;
      sync();
    }
  };
  const onPresence = () => {
    lastPresence = performance.now();
    if (idleTimer !== undefined) return;
    idle = false;
    sync();
    idleTimer = setTimeout(watchIdle, AURORA_IDLE_MS);
  };
  const onInput = () => {
    if (restTimer !== undefined) clearTimeout(restTimer);
    else root.classList.add('aurora-resting');
    restTimer = setTimeout(() => {
      restTimer = undefined;
      root.classList.remove('aurora-resting');
    }, AURORA_REST_MS);
  };
  const onBlur = () => {
    blurred = true;
    sync();
  };
  const onFocus = () => {
    blurred = false;
    onPresence();
    sync();
  };

  idleTimer = setTimeout(watchIdle, AURORA_IDLE_MS);
  sync();
  doc.addEventListener('visibilitychange', sync);
  win.addEventListener('blur', onBlur);
  win.addEventListener('focus', onFocus);
  for (const type of PRESENCE_EVENTS) doc.addEventListener(type, onPresence, { capture: true, passive: true });
  for (const type of INPUT_EVENTS) doc.addEventListener(type, onInput, { capture: true, passive: true });
  return () => {
    if (restTimer !== undefined) clearTimeout(restTimer);
    if (idleTimer !== undefined) clearTimeout(idleTimer);
    root.classList.remove('aurora-resting', 'aurora-paused');
    doc.removeEventListener('visibilitychange', sync);
    win.removeEventListener('blur', onBlur);
    win.removeEventListener('focus', onFocus);
    for (const type of PRESENCE_EVENTS) doc.removeEventListener(type, onPresence, { capture: true });
    for (const type of INPUT_EVENTS) doc.removeEventListener(type, onInput, { capture: true });
  };
}
