// The drifting backdrop sits under everything: without GPU compositing every change of it
// redraws the whole window, blurred glass included, and a running CSS animation (even one in
// steps) has WebKitGTK redraw it on every frame. So the drift is moved from here, in small
// steps twice a second, and only while someone can be watching: never while the window is
// hidden, another window has the focus, the pointer stayed away for AURORA_IDLE_MS, or the user
// asks for reduced motion. Only the pointer tells that someone is looking: a key press (or the
// scrolling it causes) comes as readily from someone typing with their eyes elsewhere, and one
// Shift press must not buy seconds of redrawn windows. Any input rests the drift, so it does
// not compete with the frame that shows it, until the user pauses for AURORA_REST_MS.
// Where a step takes many frames' time to show (WebKitGTK drawing without a GPU spends a fifth
// of a second on each), it keeps still until the window is shown or focused again, then tries
// again: trying on every input would spend the trial's steps over and over.
export const AURORA_STEP_MS = 500;
export const AURORA_SLOW_STEP_MS = 150;
export const AURORA_TRIAL_STEPS = 6;
export const AURORA_REST_MS = 1500;
export const AURORA_IDLE_MS = 20_000;

// Seconds for one way of each of the two drifts; different, so the path never repeats soon.
const DRIFT_A_S = 28;
const DRIFT_B_S = 22;

const INPUT_EVENTS = ['keydown', 'wheel', 'pointerdown', 'touchstart', 'scroll'] as const;
// Someone moving the pointer over the window is looking at it, but is not busy.
const PRESENCE_EVENTS = ['pointermove', 'wheel', 'pointerdown', 'touchstart'] as const;

// Back and forth between 0 and 1 every `period` seconds, easing in and out at the ends.
function sway(seconds: number, period: number): number {
  const phase = (seconds / period) % 2;
  const x = phase > 1 ? 2 - phase : phase;
  return x * x * (3 - 2 * x);
}

// The backdrop's pose after `seconds` of drifting, as the `--aurora-drift` transform.
export function auroraPose(seconds: number): string {
  const a = sway(seconds, DRIFT_A_S);
  const b = sway(seconds, DRIFT_B_S);
  const pct = (v: number) => `${v.toFixed(3)}%`;
  return (
    `translate(${pct(3 * a - 2 * b)}, ${pct(3 * b - 2 * a)}) ` +
    `scale(${(1 + 0.08 * a).toFixed(4)}) rotate(${(3 * a).toFixed(3)}deg)`
  );
}

export function driftAurora(doc: Document = document): () => void {
  const win = doc.defaultView ?? window;
  const backdrops = doc.getElementsByClassName('zelk-aurora') as HTMLCollectionOf<HTMLElement>;
  const reduced = win.matchMedia('(prefers-reduced-motion: reduce)');
  let drifted = 0;
  let stepTimer: ReturnType<typeof setTimeout> | undefined;
  let restTimer: ReturnType<typeof setTimeout> | undefined;
  let idleTimer: ReturnType<typeof setTimeout> | undefined;
  let lastPresence = performance.now();
  let idle = false;
  let blurred = false;
  let tooSlow = false;
  // How long each step since the drift last started took to show: from the change to the
  // second frame after it, the one that follows its paint.
  let stepCosts: number[] = [];

  const weigh = (start: number) =>
    win.requestAnimationFrame(() =>
      win.requestAnimationFrame(() => {
        if (stepTimer === undefined) return;
        stepCosts.push(performance.now() - start);
        if (stepCosts.length < AURORA_TRIAL_STEPS) return;
        const sorted = stepCosts.slice(-AURORA_TRIAL_STEPS).sort((x, y) => x - y);
        tooSlow = sorted[AURORA_TRIAL_STEPS >> 1] > AURORA_SLOW_STEP_MS;
        sync();
      })
    );
  const step = () => {
    drifted += AURORA_STEP_MS / 1000;
    const pose = auroraPose(drifted);
    for (const backdrop of backdrops) backdrop.style.setProperty('--aurora-drift', pose);
    weigh(performance.now());
    stepTimer = setTimeout(step, AURORA_STEP_MS);
  };
  // Stepping or not, as the state says; a drift that stops keeps its pose.
  const sync = () => {
    const moving = !doc.hidden && !blurred && !idle && !tooSlow && restTimer === undefined && !reduced.matches;
    if (moving && stepTimer === undefined) {
      stepCosts = [];
      stepTimer = setTimeout(step, AURORA_STEP_MS);
    } else if (!moving && stepTimer !== undefined) {
      clearTimeout(stepTimer);
      stepTimer = undefined;
    }
  };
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
    idleTimer = setTimeout(watchIdle, AURORA_IDLE_MS);
    sync();
  };
  const onInput = () => {
    clearTimeout(restTimer);
    restTimer = setTimeout(() => {
      restTimer = undefined;
      sync();
    }, AURORA_REST_MS);
    sync();
  };
  const onBlur = () => {
    blurred = true;
    sync();
  };
  const onFocus = () => {
    blurred = false;
    tooSlow = false;
    onPresence();
    sync();
  };

  idleTimer = setTimeout(watchIdle, AURORA_IDLE_MS);
  sync();
  const onVisibility = () => {
    if (!doc.hidden) tooSlow = false;
    sync();
  };
  doc.addEventListener('visibilitychange', onVisibility);
  reduced.addEventListener('change', sync);
  win.addEventListener('blur', onBlur);
  win.addEventListener('focus', onFocus);
  for (const type of PRESENCE_EVENTS) doc.addEventListener(type, onPresence, { capture: true, passive: true });
  for (const type of INPUT_EVENTS) doc.addEventListener(type, onInput, { capture: true, passive: true });
  return () => {
    for (const timer of [stepTimer, restTimer, idleTimer]) clearTimeout(timer);
    doc.removeEventListener('visibilitychange', onVisibility);
    reduced.removeEventListener('change', sync);
    win.removeEventListener('blur', onBlur);
    win.removeEventListener('focus', onFocus);
    for (const type of PRESENCE_EVENTS) doc.removeEventListener(type, onPresence, { capture: true });
    for (const type of INPUT_EVENTS) doc.removeEventListener(type, onInput, { capture: true });
  };
}
