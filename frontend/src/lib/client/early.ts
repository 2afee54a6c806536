// Replies to the commands the document itself sent while the page's code was still loading
// (the first script in app.html). The first call with the same command and arguments takes the
// reply instead of asking again; what start-up did not take is dropped once it ends, so that no
// later call gets an old answer.
declare global {
  interface Window {
    __ZELK_EARLY__?: Record<string, Promise<unknown>>;
  }
}

export const earlyKey = (command: string, args: Record<string, unknown>) => `${command} ${JSON.stringify(args)}`;

export function takeEarlyReply(command: string, args: Record<string, unknown>): Promise<unknown> | undefined {
  const table = typeof window === 'undefined' ? undefined : window.__ZELK_EARLY__;
  if (!table) return undefined;
  const key = earlyKey(command, args);
  const reply = table[key];
  delete table[key];
  return reply;
}

export function dropEarlyReplies(): void {
  if (typeof window !== 'undefined') delete window.__ZELK_EARLY__;
}
