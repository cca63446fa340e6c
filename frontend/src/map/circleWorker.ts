// A worker that lays bands of the cache circles' picture (circleLaying.ts).
// It keeps the list it was sent last, so a step sends only the frame and the band.
import { gatherStamps, layBox, ListPixels, stampRun, type CircleList, type PictureFrame, type PixelBox, type StampRun } from "./circleLaying";
import type { Stamp } from "./stampRaster";

export type ToWorker =
  | { kind: "list"; list: number; circles: CircleList; stamps: Stamp[] }
  | { kind: "lay"; id: number; list: number; frame: PictureFrame; box: PixelBox };

/** A laid band: its straight-alpha pixels (null: nothing painted) and the part with paint, in band pixels. */
export type FromWorker = { id: number; pixels: Uint8ClampedArray | null; part: PixelBox | null } | { id: number; error: string };

interface WorkerScope {
  onmessage: ((event: MessageEvent<ToWorker>) => void) | null;
  postMessage(message: FromWorker, transfer?: Transferable[]): void;
}

const scope = self as unknown as WorkerScope;
let held: { list: number; circles: CircleList; stamps: Stamp[]; pixels: ListPixels; run: StampRun } | null = null;

scope.onmessage = ({ data }) => {
  if (data.kind === "list") {
    held = { list: data.list, circles: data.circles, stamps: data.stamps, pixels: new ListPixels(data.circles), run: stampRun(data.circles.look.length) };
    return;
  }
  try {
    if (!held || held.list !== data.list) throw new Error("no list for this laying");
    const { frame, box } = data;
    const run = gatherStamps(held.pixels.at(frame.scale), held.circles.look, frame, box, held.run);
    let pixels: Uint8ClampedArray | null = null;
    const part = layBox(run, held.stamps, frame.size, box, () => (pixels = new Uint8ClampedArray((box[2] - box[0] + 1) * (box[3] - box[1] + 1) * 4)));
    const laid = pixels as Uint8ClampedArray | null;
    scope.postMessage({ id: data.id, pixels: laid, part }, laid ? [laid.buffer] : []);
  } catch (error) {
    scope.postMessage({ id: data.id, error: String(error) });
  }
};
