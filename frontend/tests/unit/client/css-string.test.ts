import { parse } from 'css-tree';
import { describe, expect, it } from 'vitest';
import { cssString } from '$lib/client/css-string';

// Family names and file names as a hostile catalogue or file could carry them, with their
// literals in double and in single quotes.
const HOSTILE: [string, string, string][] = [
  ['Inter', '"Inter"', "'Inter'"],
  ['A "quoted" name', '"A \\"quoted\\" name"', "'A \"quoted\" name'"],
  ["Bob's Sans", '"Bob\'s Sans"', "'Bob\\'s Sans'"],
  ['Back\\slash', '"Back\\\\slash"', "'Back\\\\slash'"],
  ['Ends in \\', '"Ends in \\\\"', "'Ends in \\\\'"],
  ['Two\nlines', '"Two\\a lines"', "'Two\\a lines'"],
  ['CR\r\nLF\fFF', '"CR\\d \\a LF\\c FF"', "'CR\\d \\a LF\\c FF'"],
  ['Tab\there', '"Tab\\9 here"', "'Tab\\9 here'"],
  ['Evil"; } body { x: "', '"Evil\\"; } body { x: \\""', "'Evil\"; } body { x: \"'"],
  ["Evil'; } body { x: '", '"Evil\'; } body { x: \'"', "'Evil\\'; } body { x: \\''"],
  ['x</style><script>alert(1)</script>', '"x\\3c /style>\\3c script>alert(1)\\3c /script>"', "'x\\3c /style>\\3c script>alert(1)\\3c /script>'"],
  ['Ünïcødé 字体', '"Ünïcødé 字体"', "'Ünïcødé 字体'"]
];
const BOTH_QUOTES = HOSTILE.flatMap(([text]) => [[text, '"'] as const, [text, "'"] as const]);

describe('CSS string literals', () => {
  it.each(HOSTILE)('quotes %j', (text, double, single) => {
    expect(cssString(text)).toBe(double);
    expect(cssString(text, "'")).toBe(single);
  });

  it.each(BOTH_QUOTES)('%j in %s reads back as itself, one string and nothing more', (text, quote) => {
    const [first, comma, generic, ...rest] = parse(`${cssString(text, quote)}, sans-serif`, { context: 'value' }).children.toArray();
    expect(first).toMatchObject({ type: 'String', value: text });
    expect([comma.type, generic.type, rest]).toEqual(['Operator', 'Identifier', []]);
  });

  it.each(BOTH_QUOTES)('%j in %s cannot end the <style> element of a saved page', (text, quote) => {
    const doc = new DOMParser().parseFromString(`<style>.a { font-family: ${cssString(text, quote)}; }</style><p>after</p>`, 'text/html');
    expect(doc.querySelectorAll('style, script')).toHaveLength(1);
    expect(doc.querySelector('style')!.textContent).toBe(`.a { font-family: ${cssString(text, quote)}; }`);
  });
});
