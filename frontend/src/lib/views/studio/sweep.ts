// Records a short video of the specimen while one axis moves from its minimum to its maximum.
import { tick } from 'svelte';
import { SWEEP_BITS_PER_SECOND, SWEEP_FPS, SWEEP_MS, easeInOutQuad, recordingType } from './studio-logic';

export interface SweepInput {
  element: HTMLElement;
  min: number;
  max: number;
  // Sets the axis on the specimen; the specimen follows before the next frame is taken.
  setValue(value: number): void;
  render(node: HTMLElement, scale: number): Promise<Uint8Array>;
  onProgress(percent: number): void;
}

export interface SweepVideo {
  blob: Blob;
  extension: 'webm' | 'mp4';
}

// How long the recording waits at its end for the encoder's first data.
const ENCODER_WAIT_MS = 20_000;

const nextFrame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));

// null when the browser records none of the container types.
export async function recordSweep(input: SweepInput): Promise<SweepVideo | null> {
  const type = typeof MediaRecorder === 'undefined' ? null : recordingType((t) => MediaRecorder.isTypeSupported(t));
  const rect = input.element.getBoundingClientRect();
  const w = Math.ceil(rect.width);
  const h = Math.ceil(rect.height);
  const canvas = document.createElement('canvas');
  canvas.width = w;
  canvas.height = h;
  if (type === null || typeof canvas.captureStream !== 'function') return null;
  const ctx = canvas.getContext('2d')!;
  // The last rendered frame, painted again on every animation frame: a specimen takes longer
  // to render than a video frame lasts, and the stream only carries frames that were painted.
  let latest: ImageBitmap | null = null;
  let painting = true;
  const paint = () => {
    if (!painting) return;
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(0, 0, w, h);
    if (latest) ctx.drawImage(latest, 0, 0, w, h);
    requestAnimationFrame(paint);
  };
  const stream = canvas.captureStream(SWEEP_FPS);
  const recorder = new MediaRecorder(stream, { mimeType: type, videoBitsPerSecond: SWEEP_BITS_PER_SECOND });
  const chunks: Blob[] = [];
  let firstData!: () => void;
  const encoded = new Promise<void>((resolve) => (firstData = resolve));
  recorder.ondataavailable = (e) => {
    if (e.data.size === 0) return;
    chunks.push(e.data);
    firstData();
  };
  const stopped = new Promise<void>((resolve) => (recorder.onstop = () => resolve()));
  recorder.start(100);
  paint();
  try {
    const start = performance.now();
    for (;;) {
      await nextFrame();
      const t = Math.min(1, (performance.now() - start) / SWEEP_MS);
      input.onProgress(Math.round(t * 100));
      input.setValue(input.min + (input.max - input.min) * easeInOutQuad(t));
      await tick();
      try {
        const png = await input.render(input.element, 1);
        const bitmap = await createImageBitmap(new Blob([png as Uint8Array<ArrayBuffer>], { type: 'image/png' }));
        latest?.close();
        latest = bitmap;
      } catch {
        // A frame that failed to render is left out.
      }
      if (t >= 1) break;
    }
    // The last frame is shown for a moment before the video ends.
    await nextFrame();
    await nextFrame();
    // The encoder runs beside the rendering and a busy machine starves it: stopping before it
    // has handed over anything would end with no video at all. It keeps getting the last frame.
    await Promise.race([encoded, new Promise((resolve) => setTimeout(resolve, ENCODER_WAIT_MS))]);
  } finally {
    painting = false;
    latest?.close();
    recorder.stop();
    stream.getTracks().forEach((track) => track.stop());
  }
  await stopped;
  // An empty file saved as a video would report success for nothing.
  if (chunks.length === 0) throw new Error('no video frames were recorded');
  const container = type.split(';')[0];
  return { blob: new Blob(chunks, { type: container }), extension: type.includes('mp4') ? 'mp4' : 'webm' };
}
