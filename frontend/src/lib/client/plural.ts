// Counts in English prose: "1 font", "2 fonts", "200+ fonts" (a lower bound is always plural).
export function countOf(n: number, one: string, many: string, more = ''): string {
  return `${n.toLocaleString()}${more} ${n === 1 && !more ? one : many}`;
}

export const fontCount = (n: number, more = '') => countOf(n, 'font', 'fonts', more);
export const familyCount = (n: number, more = '') => countOf(n, 'family', 'families', more);
