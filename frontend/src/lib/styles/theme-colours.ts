// The colours of a mode or colour theme switch.

// No colour fades with a mode switch: a colour transition on every element had WebKitGTK restyle
// and repaint the whole window on every frame of the fade, seconds of work on a full library.
//
// Called right after the switch's classes changed: for one style pass nothing transitions, so
// every control takes its new colours at once. A control with a colour transition of its own
// would otherwise start a fade that stays pending while the webview paints no frame, and show the
// previous mode's colour until the next one.
export function settleThemeColours(root: HTMLElement): void {
  root.classList.add('theme-settling');
  void root.offsetWidth;
  root.classList.remove('theme-settling');
}
