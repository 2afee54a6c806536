// The end of the colour fade of a mode or colour theme switch.

// Ends the fade with every colour at its end. WebKitGTK may paint no frame during the switch's
// large style pass, and a transition that never got a frame stays pending: without this, the
// controls that transition their own, inherited, text colour would keep the previous mode's one.
// For one style pass nothing transitions, so what is still fading jumps to its end and nothing
// starts a late fade of its own.
export function endThemeFade(root: HTMLElement): void {
  root.classList.remove('theme-transitioning');
  root.classList.add('theme-settling');
  void root.offsetWidth;
  root.classList.remove('theme-settling');
}
