// Inline styles set through the style object: the page's policy refuses style attributes
// written as text.
export function cssText(node: HTMLElement, text: string) {
  node.style.cssText = text;
  return {
    update(next: string) {
      node.style.cssText = next;
    }
  };
}
