// The in-browser back end: answers commands when the page runs outside the desktop shell.
import { noWebImplementation, refusal } from './refused';

export async function handle(command: string, _args: Record<string, unknown>): Promise<unknown> {
  throw refusal(command) ?? noWebImplementation(command);
}
