// Start-up lasts until the first view has painted. Meanwhile the root element carries
// `zelk-starting`, under which nothing costly is drawn (app.css): a window without GPU
// compositing takes seconds over its first frames when they hold blurs and a drifting backdrop,
// and the splash covers them anyway.
import { dropEarlyReplies } from '$lib/client/early';

export const STARTING_CLASS = 'zelk-starting';

let ended = false;

// The frame after next begins once the view's first frame has been drawn.
export function endStartup(root: HTMLElement = document.documentElement): void {
  if (ended) return;
  ended = true;
  requestAnimationFrame(() =>
    requestAnimationFrame(() => {
      root.classList.remove(STARTING_CLASS);
      dropEarlyReplies();
    })
  );
}
