// The part of css-tree the unit tests read CSS back with; the package ships no types.
declare module 'css-tree' {
  export interface CssNode {
    type: string;
    value?: string;
  }
  export function parse(text: string, options: { context: 'value' }): { children: { toArray(): CssNode[] } };
}
