// A worker that lays bands of the cache circles' picture (circleLaying.ts).
// It keeps the list it was sent last, so a step sends only the frame and the band.
import { gatherStamps, layBox, ListPixels, stampRun, type CircleList, type PictureFrame, type PixelBox, type StampRun } from "./circleLaying";
import type { Stamp } from "./stampRaster";

/** `spare`: a buffer of an earlier band, handed back by the page to be laid into again instead of a new one. */
export type ToWorker =
  | { kind: "list"; list: number; circles: CircleList; stamps: Stamp[] }
  | { kind: "lay"; id: number; list: number; frame: PictureFrame; box: PixelBox; spare?: ArrayBuffer };

/**
 * A laid band: its straight-alpha pixels (null: nothing painted) and the part with paint, in band pixels;
 * `spare` is the buffer handed in when it was not needed, so that it goes back to the page.
 */
export type FromWorker =
  | { id: number; pixels: Uint8ClampedArray | null; part: PixelBox | null; spare?: ArrayBuffer }
  | { id: number; error: string };

interface WorkerScope {
  onmessage: ((event: MessageEvent<ToWorker>) => void) | null;
  postMessage(message: FromWorker, transfer?: Transferable[]): void;
}

// A new band's buffer is made a little larger than asked, so that it can take the next steps' bands of about
// the same size (their edges move with the stamps) and goes back and forth instead of being made anew.
const ROOM = 1.25;

const scope = self as unknown as WorkerScope;
let held: { list: number; circles: CircleList; stamps: Stamp[]; pixels: ListPixels; run: StampRun } | null = null;

/** Cleared pixels of `length` bytes: the start of the spare where it is large enough, else a new buffer. */
function bandPixels(length: number, spare: ArrayBuffer | undefined): Uint8ClampedArray {
  if (spare && spare.byteLength >= length) return new Uint8ClampedArray(spare, 0, length).fill(0);
  return new Uint8ClampedArray(new ArrayBuffer(Math.ceil((length * ROOM) / 4) * 4), 0, length);
}

scope.onmessage = ({ data }) => {
  if (data.kind === "list") {
    held = { list: data.list, circles: data.circles, stamps: data.stamps, pixels: new ListPixels(data.circles), run: stampRun(data.circles.look.length) };
    return;
  }
  try {
    if (!held || held.list !== data.list) throw new Error("no list for this laying");
    const { frame, box, spare } = data;
    const run = gatherStamps(held.pixels.at(frame.scale), held.circles.look, frame, box, held.run);
    let pixels: Uint8ClampedArray | null = null;
    const part = layBox(run, held.stamps, frame.size, box, () => (pixels = bandPixels((box[2] - box[0] + 1) * (box[3] - box[1] + 1) * 4, spare)));
    const laid = pixels as Uint8ClampedArray | null;
    if (laid) scope.postMessage({ id: data.id, pixels: laid, part }, [laid.buffer]);
    else scope.postMessage(spare ? { id: data.id, pixels: null, part, spare } : { id: data.id, pixels: null, part }, spare ? [spare] : []);
  } catch (error) {
    scope.postMessage({ id: data.id, error: String(error) });
  }
};
