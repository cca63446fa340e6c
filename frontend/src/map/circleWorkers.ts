// A few workers shared by the page that lay bands of the cache circles'
// picture at once. Each keeps the last list sent to it; a laying sends each
// worker the frame and which bands are its, and gives each band as it comes
// back. The band buffers go back and forth: once the page has put a band on
// the picture it releases the buffer, and the next laying sends it out again
// to be laid into. Without Worker, or once one has failed, there are none and
// the picture is laid on the page's thread.
import type { CircleList, PictureFrame, PixelBox } from "./circleLaying";
import type { FromWorker, ToWorker } from "./circleWorker";
import type { Stamp } from "./stampRaster";

/**
 * A band of the picture: its box, its pixels (the box alone, straight alpha; null: nothing painted) and the part
 * with paint in band pixels. `release` is called once the pixels are no longer needed (put, or dropped).
 */
export interface Band {
  box: PixelBox;
  pixels: Uint8ClampedArray | null;
  part: PixelBox | null;
  release?: () => void;
}

interface Waiting {
  resolve: (band: FromWorker) => void;
  reject: (error: Error) => void;
}

export class CircleWorkers {
  private readonly workers: Worker[];
  private readonly sent: number[];
  private readonly waiting = new Map<number, Waiting>();
  /** Buffers of bands already put, to be laid into again. */
  private readonly spares: ArrayBuffer[] = [];
  private nextId = 1;
  private failed = false;

  constructor(workers: Worker[]) {
    this.workers = workers;
    this.sent = workers.map(() => -1);
    for (const worker of workers) {
      worker.onmessage = (e: MessageEvent<FromWorker>) => this.answer(e.data);
      worker.onerror = () => this.fail();
      worker.onmessageerror = () => this.fail();
    }
  }

  get size(): number {
    return this.failed ? 0 : this.workers.length;
  }

  /**
   * Lays a picture of width × height for `frame` in `bands` bands, band k by worker k mod size, each given as it
   * is back; `list` names the list (a new number for new caches or looks). The workers split the picture.
   */
  lay(list: number, circles: CircleList, stamps: readonly Stamp[], frame: PictureFrame, width: number, height: number, bands: number): Promise<Band>[] {
    const out: Promise<Band>[] = [];
    for (let w = 0; w < this.workers.length && w < bands; w++) {
      if (this.sent[w] !== list) {
        this.post(w, { kind: "list", list, circles, stamps: [...stamps] });
        this.sent[w] = list;
      }
      const mine: number[] = [];
      for (let k = w; k < bands; k += this.workers.length) mine.push(k);
      const ids = mine.map(() => this.nextId++);
      // The bands' sizes are the workers' to find: each gets the largest spare left, and hands back one too small.
      const spares = mine.map(() => this.spares.shift()).filter((b): b is ArrayBuffer => b !== undefined);
      this.post(w, { kind: "lay", list, frame, width, height, bands, mine, ids, spares }, spares);
      mine.forEach((k, i) => (out[k] = this.answerFor(ids[i])));
    }
    return out;
  }

  private answerFor(id: number): Promise<Band> {
    const answer = new Promise<FromWorker>((resolve, reject) => this.waiting.set(id, { resolve, reject }));
    return answer.then((a): Band => {
      if ("error" in a) throw new Error(a.error);
      if (a.spare) this.keep(a.spare);
      let buffer = a.pixels?.buffer as ArrayBuffer | undefined;
      const release = () => {
        if (buffer) this.keep(buffer);
        buffer = undefined;
      };
      return { box: a.box, pixels: a.pixels, part: a.part, release };
    });
  }

  private keep(buffer: ArrayBuffer) {
    if (this.failed || buffer.byteLength === 0) return;
    // Largest first, as many as two layings' bands; the smallest go.
    this.spares.push(buffer);
    this.spares.sort((a, b) => b.byteLength - a.byteLength);
    if (this.spares.length > 4 * this.workers.length) this.spares.length = 4 * this.workers.length;
  }

  private post(w: number, message: ToWorker, transfer: Transferable[] = []) {
    if (this.failed) throw new Error("circle workers failed");
    this.workers[w].postMessage(message, transfer);
  }

  private answer(a: FromWorker) {
    // A worker's error ends them all, with its text as the reason for every laying out.
    if ("error" in a) return this.fail(a.error);
    const waiting = this.waiting.get(a.id);
    this.waiting.delete(a.id);
    waiting?.resolve(a);
  }

  private fail(reason = "circle workers failed") {
    if (this.failed) return;
    this.failed = true;
    this.spares.length = 0;
    for (const worker of this.workers) worker.terminate();
    for (const waiting of this.waiting.values()) waiting.reject(new Error(reason));
    this.waiting.clear();
  }
}

let shared: CircleWorkers | null | undefined;

/** How many circle workers the page has or would start (0: none). */
export function circleWorkerCount(): number {
  if (shared !== undefined) return shared?.size ?? 0;
  if (typeof Worker === "undefined") return 0;
  // One core stays with the page (Leaflet's own work of the step and the frame it paints run beside
  // the laying); six against four shortened the slowest steps a little, with the page putting the picture once.
  return Math.max(1, Math.min(6, (navigator.hardwareConcurrency || 2) - 1));
}

/** The page's circle workers, started on first use; null where there are none. */
export function circleWorkers(): CircleWorkers | null {
  if (shared === undefined) shared = startWorkers(circleWorkerCount());
  return shared && shared.size > 0 ? shared : null;
}

function startWorkers(count: number): CircleWorkers | null {
  if (count === 0) return null;
  try {
    return new CircleWorkers(Array.from({ length: count }, () => new Worker(new URL("./circleWorker.ts", import.meta.url), { type: "module" })));
  } catch {
    return null;
  }
}
