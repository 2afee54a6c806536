// Stacked shell dialogs keep the keyboard inside: focus moves in when one opens, Tab and Shift+Tab
// cycle within the topmost one, and focus returns to where it was when it closes.
const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

const open: HTMLElement[] = [];

function focusables(node: HTMLElement): HTMLElement[] {
  return [...node.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((el) => el.getClientRects().length > 0);
}

function onKeydown(event: KeyboardEvent) {
  const top = open.at(-1);
  if (event.key !== 'Tab' || !top) return;
  event.preventDefault();
  const items = focusables(top);
  if (items.length === 0) return top.focus();
  const at = items.indexOf(document.activeElement as HTMLElement);
  const next = at === -1 ? (event.shiftKey ? items.length - 1 : 0) : (at + (event.shiftKey ? -1 : 1) + items.length) % items.length;
  items[next].focus();
}

export function dialogFocus(node: HTMLElement, initial?: () => HTMLElement | null | undefined) {
  const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  if (open.length === 0) document.addEventListener('keydown', onKeydown, true);
  open.push(node);
  if (!node.hasAttribute('tabindex')) node.tabIndex = -1;
  queueMicrotask(() => (initial?.() ?? focusables(node)[0] ?? node).focus());
  return {
    destroy() {
      open.splice(open.indexOf(node), 1);
      if (open.length === 0) document.removeEventListener('keydown', onKeydown, true);
      if (opener?.isConnected) opener.focus();
    }
  };
}
