// Applies the stored light or dark mode before the first paint, so the window never flashes.
(function () {
  var stored = null;
  try {
    stored = localStorage.getItem('zelk.mode');
  } catch (e) {
    // Storage unavailable: follow the system.
  }
  var light =
    stored === 'light' ||
    (stored !== 'dark' && window.matchMedia && window.matchMedia('(prefers-color-scheme: light)').matches);
  var root = document.documentElement;
  root.classList.toggle('dark', !light);
  root.style.colorScheme = light ? 'light' : 'dark';
})();
