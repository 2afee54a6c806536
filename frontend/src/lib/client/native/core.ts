// The shell's command and event bindings.
import { nativeBridge, type NativeEvent } from '../bridge';

function bridge() {
  const b = nativeBridge();
  if (!b) throw 'the desktop bridge is not available';
  return b;
}

export function invoke(command: string, args: Record<string, unknown>): Promise<unknown> {
  return bridge().invoke(command, args);
}

export async function listen(event: string, handler: (event: NativeEvent) => void): Promise<() => void> {
  const stop = await bridge().listen(event, handler);
  return () => void stop().catch(() => {});
}
