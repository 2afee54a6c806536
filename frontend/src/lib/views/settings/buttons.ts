// The page's two button looks.
export const BUTTON =
  'inline-flex items-center gap-1.5 rounded-md border bg-background/60 px-3 py-1.5 text-sm font-medium shadow-sm transition hover:bg-muted active:scale-95 disabled:pointer-events-none disabled:opacity-60';
export const ICON_BUTTON =
  'rounded-md p-1.5 text-muted-foreground transition hover:bg-muted hover:text-foreground';
