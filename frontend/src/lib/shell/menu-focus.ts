// A popup menu takes the focus on its first item; arrows, Home and End move among the items
// (wrapping), Tab closes it, and the focus goes back to where it was when the menu leaves.
const ITEM = '[role="menuitem"]:not([disabled])';

export function menuFocus(node: HTMLElement, onclose: () => void) {
  let close = onclose;
  const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  const items = () => [...node.querySelectorAll<HTMLElement>(ITEM)];

  function keydown(e: KeyboardEvent) {
    const all = items();
    if (all.length === 0) return;
    const at = all.indexOf(document.activeElement as HTMLElement);
    const target: Record<string, number> = { ArrowDown: at + 1, ArrowUp: (at === -1 ? all.length : at) - 1, Home: 0, End: all.length - 1 };
    if (e.key === 'Tab') {
      e.preventDefault();
      close();
      return;
    }
    if (!(e.key in target)) return;
    e.preventDefault();
    all[(target[e.key] + all.length) % all.length].focus();
  }

  node.addEventListener('keydown', keydown);
  queueMicrotask(() => items()[0]?.focus());

  return {
    update(next: () => void) {
      close = next;
    },
    destroy() {
      node.removeEventListener('keydown', keydown);
      if (opener?.isConnected) opener.focus({ preventScroll: true });
    }
  };
}
