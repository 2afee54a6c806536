// The in-browser back end: answers commands when the page runs outside the desktop shell.
import { UnsupportedOnWebError } from '../errors';

export async function handle(command: string, _args: Record<string, unknown>): Promise<unknown> {
  throw new UnsupportedOnWebError(
    command,
    `"${command}" has no web implementation. It is available in the ZELK desktop app.`
  );
}
