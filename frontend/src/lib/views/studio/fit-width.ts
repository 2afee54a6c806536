// A headline whose longest word is wider than its box shrinks until it fits, rather than have
// the word broken (the headline keeps overflow-wrap: normal, editable text would break it). The shrink is the custom property --fit (1 = the template's own size) on the node, for
// the headline's font size to multiply by; the headline itself may be typed into and restyled.
const MAX_PASSES = 4;

export function fitWidth(node: HTMLElement) {
  const headline = () => node.querySelector<HTMLElement>('[data-hero]');

  const fit = () => {
    const el = headline();
    if (!el) return;
    let scale = 1;
    node.style.setProperty('--fit', '1');
    // Letter and word spacing do not scale with the size, so a pass may still leave a sliver.
    for (let pass = 0; pass < MAX_PASSES && el.scrollWidth > el.clientWidth && el.clientWidth > 0; pass++) {
      scale = Math.floor(scale * (el.clientWidth / el.scrollWidth) * 1000) / 1000;
      node.style.setProperty('--fit', String(scale));
    }
  };

  const resized = new ResizeObserver(fit);
  resized.observe(node);
  // Its own --fit is written here; only changes below it call for a new fit.
  const edited = new MutationObserver((records) => {
    if (records.some((r) => r.target !== node)) fit();
  });
  edited.observe(node, { subtree: true, childList: true, characterData: true, attributes: true, attributeFilter: ['style'] });
  document.fonts?.addEventListener('loadingdone', fit);
  fit();

  return {
    destroy() {
      resized.disconnect();
      edited.disconnect();
      document.fonts?.removeEventListener('loadingdone', fit);
    }
  };
}
