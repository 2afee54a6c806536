// Where the keyboard goes while an overlay is up, and back to where it was when it leaves.
// Dialogs stack: focus moves into one when it opens, Tab and Shift+Tab cycle within the topmost,
// Escape closes it when it asks so. A popup menu takes arrows, Home and End among its items.
const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';
const MENU_ITEM = '[role="menuitem"]:not([disabled])';

export interface DialogFocusOptions {
  // What takes the focus on opening; else a [data-autofocus] element, the first focusable one,
  // or the dialog itself.
  initial?: () => HTMLElement | null | undefined;
  // Escape calls it; without it the dialog handles Escape itself.
  onclose?: () => void;
  // Where focus goes on closing when the element that had it is gone (redrawn meanwhile).
  returnTo?: () => HTMLElement | null;
  // Focus that leaves for the page behind (a click there) comes back.
  keepInside?: boolean;
}

interface OpenDialog {
  node: HTMLElement;
  options: DialogFocusOptions;
}

const open: OpenDialog[] = [];

const focusedElement = () => (document.activeElement instanceof HTMLElement ? document.activeElement : null);

function focusables(node: HTMLElement): HTMLElement[] {
  return [...node.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((el) => el.getClientRects().length > 0);
}

function onKeydown(event: KeyboardEvent) {
  const top = open.at(-1);
  if (!top) return;
  if (event.key === 'Escape' && top.options.onclose) {
    event.preventDefault();
    event.stopPropagation();
    top.options.onclose();
    return;
  }
  if (event.key !== 'Tab') return;
  event.preventDefault();
  const items = focusables(top.node);
  if (items.length === 0) return top.node.focus();
  const at = items.indexOf(document.activeElement as HTMLElement);
  const next = at === -1 ? (event.shiftKey ? items.length - 1 : 0) : (at + (event.shiftKey ? -1 : 1) + items.length) % items.length;
  items[next].focus();
}

function onFocusin(event: FocusEvent) {
  const top = open.at(-1);
  if (top?.options.keepInside && !top.node.contains(event.target as Node)) top.node.focus();
}

export function dialogFocus(node: HTMLElement, options: DialogFocusOptions = {}) {
  const opener = focusedElement();
  const entry: OpenDialog = { node, options };
  if (open.length === 0) {
    document.addEventListener('keydown', onKeydown, true);
    document.addEventListener('focusin', onFocusin);
  }
  open.push(entry);
  if (!node.hasAttribute('tabindex')) node.tabIndex = -1;
  queueMicrotask(() => (options.initial?.() ?? node.querySelector<HTMLElement>('[data-autofocus]') ?? focusables(node)[0] ?? node).focus());
  return {
    update(next: DialogFocusOptions = {}) {
      entry.options = next;
    },
    destroy() {
      open.splice(open.indexOf(entry), 1);
      if (open.length === 0) {
        document.removeEventListener('keydown', onKeydown, true);
        document.removeEventListener('focusin', onFocusin);
      }
      const back = opener?.isConnected ? opener : entry.options.returnTo?.();
      back?.focus();
    }
  };
}

// Tab closes the menu: it holds no other stops.
export function menuFocus(node: HTMLElement, onclose: () => void) {
  let close = onclose;
  const opener = focusedElement();
  const items = () => [...node.querySelectorAll<HTMLElement>(MENU_ITEM)];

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
