// Which rows of a long card grid are drawn and which fonts get their faces registered. The
// Library and the Market grids share it so a catalog of any size keeps a bounded DOM.

export const ROW_PITCH = 170; // a 158 px card row plus its 12 px gap
export const OVERSCAN_ROWS = 2;
export const FACE_AHEAD_ROWS = 4;

export function columnsForWidth(width: number, maxColumns = 5): number {
  if (width >= 1600 && maxColumns >= 5) return 5;
  if (width >= 1280) return 4;
  if (width >= 1024) return 3;
  if (width >= 640) return 2;
  return 1;
}

export interface GridWindow {
  columns: number;
  rows: number;
  // Height of the whole scrolled area.
  height: number;
  firstRow: number;
  // Exclusive.
  endRow: number;
  // Item range drawn, and the range whose faces are wanted.
  start: number;
  end: number;
  faceEnd: number;
  offsetTop: number;
}

// The Market measures its cards, so its pitch and widest layout come as options.
export interface GridShape {
  pitch?: number;
  maxColumns?: number;
}

export function gridWindow(
  count: number,
  width: number,
  scrollTop: number,
  viewportHeight: number,
  { pitch = ROW_PITCH, maxColumns = 5 }: GridShape = {}
): GridWindow {
  const columns = columnsForWidth(width, maxColumns);
  const rows = Math.ceil(count / columns);
  const firstRow = Math.max(0, Math.floor(scrollTop / pitch) - OVERSCAN_ROWS);
  const endRow = Math.min(rows, Math.ceil((scrollTop + viewportHeight) / pitch) + OVERSCAN_ROWS);
  const faceRows = Math.min(rows, endRow + FACE_AHEAD_ROWS);
  return {
    columns,
    rows,
    height: rows * pitch,
    firstRow,
    endRow,
    start: Math.min(count, firstRow * columns),
    end: Math.min(count, Math.max(firstRow, endRow) * columns),
    faceEnd: Math.min(count, faceRows * columns),
    offsetTop: firstRow * pitch
  };
}

// The smallest scroll that shows a row whole; unchanged when it already is.
export function scrollToShowRow(row: number, scrollTop: number, viewportHeight: number): number {
  const top = row * ROW_PITCH;
  const bottom = top + ROW_PITCH;
  if (top < scrollTop) return top;
  if (bottom > scrollTop + viewportHeight) return Math.max(0, bottom - viewportHeight);
  return scrollTop;
}
