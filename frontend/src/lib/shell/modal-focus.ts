// Keeps keyboard focus inside an open modal, closes it on Escape, and hands focus back to
// whatever held it before (or to the element `returnTo` finds, when that one has been redrawn).
const FOCUSABLE = 'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea, [tabindex]:not([tabindex="-1"])';

export interface ModalFocusOptions {
  onclose: () => void;
  returnTo?: () => HTMLElement | null;
}

export function modalFocus(node: HTMLElement, options: ModalFocusOptions) {
  let current = options;
  const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  const focusables = () => [...node.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((el) => el.offsetParent !== null || el === document.activeElement);

  function keydown(e: KeyboardEvent) {
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      current.onclose();
      return;
    }
    if (e.key !== 'Tab') return;
    const items = focusables();
    if (items.length === 0) {
      e.preventDefault();
      node.focus();
      return;
    }
    const first = items[0];
    const last = items[items.length - 1];
    const active = document.activeElement;
    if (e.shiftKey && (active === first || !node.contains(active))) {
      e.preventDefault();
      last.focus();
    } else if (!e.shiftKey && (active === last || !node.contains(active))) {
      e.preventDefault();
      first.focus();
    }
  }

  // Focus that escapes (a click on the page behind) comes back.
  function focusin(e: FocusEvent) {
    if (!node.contains(e.target as Node)) node.focus();
  }

  document.addEventListener('keydown', keydown, true);
  document.addEventListener('focusin', focusin);
  queueMicrotask(() => (node.querySelector<HTMLElement>('[data-autofocus]') ?? node).focus());

  return {
    update(next: ModalFocusOptions) {
      current = next;
    },
    destroy() {
      document.removeEventListener('keydown', keydown, true);
      document.removeEventListener('focusin', focusin);
      const back = opener?.isConnected ? opener : current.returnTo?.();
      back?.focus();
    }
  };
}
