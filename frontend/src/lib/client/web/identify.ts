// Font identification from a screenshot through the user's own service key.
import type { FontIdMatch } from '../types';
import type { Fetcher } from './catalogue-index';
import { IDENTIFY_API, IDENTIFY_SERVICE, IDENTIFY_SERVICE_ID } from './hosts';
import { redactKey } from './secret';

const firstOf = <T>(obj: Record<string, unknown>, keys: string[], kind: string): T | undefined =>
  keys.map((k) => obj[k]).find((v) => typeof v === kind) as T | undefined;

export async function identifyFont(
  apiKey: string,
  imageBytes: Uint8Array,
  familyNames: string[],
  fetcher: Fetcher
): Promise<FontIdMatch[]> {
  if (apiKey === '') throw new Error(`No API key set. Add your ${IDENTIFY_SERVICE} key in Settings.`);
  let body: unknown;
  try {
    const response = await fetcher(`${IDENTIFY_API}/v1/identify`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${apiKey}`, 'Content-Type': 'application/octet-stream' },
      body: imageBytes as BodyInit
    });
    if (!response.ok) throw new Error(`the service responded with status ${response.status}`);
    body = await response.json();
  } catch (err) {
    const text = err instanceof Error ? err.message : String(err);
    throw new Error(redactKey(`${IDENTIFY_SERVICE_ID} request failed: ${text}`, apiKey));
  }
  const obj = (body ?? {}) as Record<string, unknown>;
  const list = Array.isArray(obj.matches) ? obj.matches : Array.isArray(obj.results) ? obj.results : [];
  const installed = new Set(familyNames.map((f) => f.toLowerCase()));
  const matches: FontIdMatch[] = [];
  for (const m of list) {
    if (m === null || typeof m !== 'object') continue;
    const name = firstOf<string>(m as Record<string, unknown>, ['font', 'name', 'family'], 'string');
    if (name === undefined) continue;
    const confidence = firstOf<number>(m as Record<string, unknown>, ['confidence', 'score'], 'number') ?? 0.5;
    matches.push({ fontName: name, confidence, source: IDENTIFY_SERVICE_ID, installed: installed.has(name.toLowerCase()) });
  }
  return matches;
}
