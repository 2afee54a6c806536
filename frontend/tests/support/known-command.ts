// The test bridges answer only what the page can send: a declared command or a shell plug-in's.
// A reply for any other name is a mistake in the test.
import { isDeclared } from '../../src/lib/client/command-table';

export function knownCommand(command: string): string {
  if (!command.startsWith('plugin:') && !isDeclared(command)) throw new Error(`"${command}" is not a declared command`);
  return command;
}
