// A CSS string literal for text from outside (family names, file URLs). Quotes and backslashes
// cannot end or bend it, control characters are written as escapes, and "<" is too, so the
// text is safe inside a <style> element of a saved page as well; the value read back is the
// text itself (but for NUL, which CSS reads as U+FFFD). Single quotes match the desktop's
// @font-face text where both end up in one export.
export function cssString(value: string, quote: '"' | "'" = '"'): string {
  const escaped = value.replace(/[\\"']|[\u0000-\u001f\u007f<]/g, (c) =>
    c === '\\' || c === quote ? `\\${c}` : c === '"' || c === "'" ? c : `\\${c.charCodeAt(0).toString(16)} `
  );
  return `${quote}${escaped}${quote}`;
}
