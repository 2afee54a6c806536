// The identification key at rest: AES-GCM under a key the page can use but never read out.
import type { IDBPDatabase } from 'idb';
import { STATE_STORE } from './state';

export const API_KEY_SETTING = 'fontIdApiKey';
const CRYPTO_KEY = 'settings-key';
const SEALED_PREFIX = 'aes-gcm:';

const toBase64 = (bytes: Uint8Array) => btoa(String.fromCharCode(...bytes));
const fromBase64 = (text: string) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));

function newKey(): Promise<CryptoKey> {
  // Plain-http pages other than localhost have no Web Crypto; the key is then not kept at all.
  if (!globalThis.crypto?.subtle) throw new Error('Keeping the identification key needs a secure page (https or localhost).');
  return crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
}

// One key per browser profile, made on first need and kept beside the state; without a database it
// lives for the page only.
export class SettingSealer {
  private key: Promise<CryptoKey> | null = null;

  constructor(private readonly db: IDBPDatabase | null) {}

  private cryptoKey(): Promise<CryptoKey> {
    this.key ??= this.loadKey().catch((err) => {
      this.key = null;
      throw err;
    });
    return this.key;
  }

  private async loadKey(): Promise<CryptoKey> {
    if (!this.db) return newKey();
    const stored: unknown = await this.db.get(STATE_STORE, CRYPTO_KEY);
    if (stored instanceof CryptoKey) return stored;
    const key = await newKey();
    await this.db.put(STATE_STORE, key, CRYPTO_KEY);
    return key;
  }

  async seal(value: string): Promise<string> {
    const key = await this.cryptoKey();
    const iv = crypto.getRandomValues(new Uint8Array(12));
    const data = await crypto.subtle.encrypt({ name: 'AES-GCM', iv }, key, new TextEncoder().encode(value));
    return `${SEALED_PREFIX}${toBase64(iv)}:${toBase64(new Uint8Array(data))}`;
  }

  // A value stored in clear before sealing existed reads back unchanged.
  async open(stored: string): Promise<string> {
    if (!stored.startsWith(SEALED_PREFIX)) return stored;
    const [iv, data] = stored.slice(SEALED_PREFIX.length).split(':');
    const key = await this.cryptoKey();
    const plain = await crypto.subtle.decrypt({ name: 'AES-GCM', iv: fromBase64(iv ?? '') }, key, fromBase64(data ?? ''));
    return new TextDecoder().decode(plain);
  }
}

// Error texts may echo what was sent; the key never reaches a toast or the console.
export function redactKey(message: string, key: string): string {
  return key === '' ? message : message.split(key).join('[redacted]');
}
