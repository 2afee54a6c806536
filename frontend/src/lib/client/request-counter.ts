// Replies may arrive in any order; a reply is applied only when no newer request for the
// same thing started after it.
export class RequestCounter {
  #next = 0;
  readonly #latest = new Map<string, number>();

  // Call before sending; the returned check says whether this request is still the newest.
  start(key = ''): () => boolean {
    const id = ++this.#next;
    this.#latest.set(key, id);
    return () => this.#latest.get(key) === id;
  }
}
