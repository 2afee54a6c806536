// Rejection for commands the in-browser back end cannot serve.
export class UnsupportedOnWebError extends Error {
  readonly command: string;
  constructor(command: string, message?: string) {
    super(message ?? `"${command}" requires the ZELK desktop app.`);
    this.name = 'UnsupportedOnWebError';
    this.command = command;
  }
}

// What a toast shows for a rejection: native texts unchanged, error objects as "name: message".
export function errorText(err: unknown): string {
  if (err instanceof Error) return `${err.name}: ${err.message}`;
  return String(err);
}
