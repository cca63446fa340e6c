// A worker that lays bands of the cache circles' picture (circleLaying.ts).
// It keeps the list it was sent last, so a step sends only the frame. Every
// worker splits the picture into the same bands (the split depends only on the
// list and the frame), so the page need not look at the caches to split it.
import { bandTops, gatherStamps, layBox, ListPixels, stampRun, type CircleList, type PictureFrame, type PixelBox, type StampRun } from "./circleLaying";
import type { Stamp } from "./stampRaster";

/**
 * A laying: the picture of width × height split into `bands` bands, of which this worker lays those of `mine`,
 * answering band `mine[i]` under `ids[i]`. `spares[i]`: a buffer of an earlier band, handed back by the page to
 * be laid into again instead of a new one.
 */
export type ToWorker =
  | { kind: "list"; list: number; circles: CircleList; stamps: Stamp[] }
  | { kind: "lay"; list: number; frame: PictureFrame; width: number; height: number; bands: number; mine: number[]; ids: number[]; spares: ArrayBuffer[] };

/**
 * A laid band: its box in the picture, its straight-alpha pixels (the box alone; null: nothing painted) and the
 * part with paint, in band pixels; `spare` is the buffer handed in when it was not used, so that it goes back to
 * the page. A band beyond the split's last (fewer rows hold stamps than there are bands) has an empty box.
 */
export type FromWorker =
  | { id: number; box: PixelBox; pixels: Uint8ClampedArray | null; part: PixelBox | null; spare?: ArrayBuffer }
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

function layBand(id: number, box: PixelBox, frame: PictureFrame, px: Float64Array, spare: ArrayBuffer | undefined) {
  const h = held!;
  const run = box[1] <= box[3] ? gatherStamps(px, h.circles.look, frame, box, h.run) : null;
  let pixels: Uint8ClampedArray | null = null;
  const part = run && layBox(run, h.stamps, frame.size, box, () => (pixels = bandPixels((box[2] - box[0] + 1) * (box[3] - box[1] + 1) * 4, spare)));
  const laid = pixels as Uint8ClampedArray | null;
  const unused = spare && laid?.buffer !== spare ? spare : undefined;
  const transfer: Transferable[] = [...(laid ? [laid.buffer] : []), ...(unused ? [unused] : [])];
  scope.postMessage(unused ? { id, box, pixels: laid, part, spare: unused } : { id, box, pixels: laid, part }, transfer);
}

scope.onmessage = ({ data }) => {
  if (data.kind === "list") {
    held = { list: data.list, circles: data.circles, stamps: data.stamps, pixels: new ListPixels(data.circles), run: stampRun(data.circles.look.length) };
    return;
  }
  try {
    if (!held || held.list !== data.list) throw new Error("no list for this laying");
    const { frame, width, height, bands, mine, ids, spares } = data;
    const px = held.pixels.at(frame.scale);
    const { tops } = bandTops(px, frame, width, height, bands);
    mine.forEach((k, i) => {
      const box: PixelBox = k < tops.length ? [0, tops[k], width - 1, (tops[k + 1] ?? height) - 1] : [0, height, width - 1, height - 1];
      layBand(ids[i], box, frame, px, spares[i]);
    });
  } catch (error) {
    scope.postMessage({ id: data.ids[0], error: String(error) });
  }
};
