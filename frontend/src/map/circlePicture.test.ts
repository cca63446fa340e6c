import { afterEach, describe, expect, it, vi } from "vitest";
import { CirclePicture, clipPlacement, standInPlacement, uncovered, type PictureView, type PixelBox } from "./circlePicture";
import { layBox } from "./circleLaying";
import type { Band } from "./circleWorkers";
import { disc } from "./testing/stamps";

// A canvas in memory with the few 2D calls the picture makes (straight alpha, as getImageData gives).
class MemoryCanvas {
  width = 0;
  height = 0;
  private data = new Uint8ClampedArray(0);
  pixels(): Uint8ClampedArray {
    if (this.data.length !== this.width * this.height * 4) this.data = new Uint8ClampedArray(this.width * this.height * 4);
    return this.data;
  }
  getContext() {
    const self = this;
    return {
      clearRect: () => self.pixels().fill(0),
      createImageData: (w: number, h: number) => ({ width: w, height: h, data: new Uint8ClampedArray(w * h * 4) }),
      putImageData(img: { width: number; data: Uint8ClampedArray }, x: number, y: number, sx: number, sy: number, sw: number, sh: number) {
        const out = self.pixels();
        for (let r = sy; r < sy + sh; r++)
          for (let c = sx; c < sx + sw; c++) out.set(img.data.subarray((r * img.width + c) * 4, (r * img.width + c) * 4 + 4), ((y + r) * self.width + x + c) * 4);
      },
      drawImage(src: MemoryCanvas, dx: number, dy: number) {
        const out = self.pixels(), from = src.pixels();
        for (let r = 0; r < src.height; r++)
          for (let c = 0; c < src.width; c++) {
            const x = c + dx, y = r + dy;
            if (x >= 0 && y >= 0 && x < self.width && y < self.height) out.set(from.subarray((r * src.width + c) * 4, (r * src.width + c) * 4 + 4), (y * self.width + x) * 4);
          }
      },
    };
  }
}

const STAMPS = [disc(8, [240, 30, 30, 255]), disc(8, [30, 30, 240, 150])];
const SIZE = 8;

// Eighty stamps in layer pixels, scattered over 120 × 90 with piles.
const points = Array.from({ length: 80 }, (_, k) => ({ x: (k * 37) % 120, y: (k * 53) % 90, look: k % 3 === 0 ? 1 : 0 }));

/** The points' stamps meeting a box of the picture for a view. */
function gatherPoints(view: PictureView, box: PixelBox) {
  const sel = points.filter((p) => {
    const x = p.x - view.left, y = p.y - view.top;
    return x + SIZE > box[0] && x <= box[2] && y + SIZE > box[1] && y <= box[3];
  });
  return {
    count: sel.length,
    look: Int32Array.from(sel.map((p) => p.look)),
    xs: Int32Array.from(sel.map((p) => p.x - view.left)),
    ys: Int32Array.from(sel.map((p) => p.y - view.top)),
  };
}

function makePicture() {
  return new CirclePicture(STAMPS, () => SIZE, gatherPoints);
}

const view = (left: number, top: number, patch: Partial<PictureView> = {}): PictureView => ({
  zoom: 10, originX: 0, originY: 0, left, top, width: 60, height: 50, ratio: 1, version: 1, ...patch,
});

afterEach(() => vi.restoreAllMocks());

describe("the circle picture", () => {
  it("gives after pans exactly the picture a fresh laying gives", () => {
    vi.spyOn(document, "createElement").mockImplementation(() => new MemoryCanvas() as unknown as HTMLElement);
    const moved = makePicture();
    let last = moved.update(view(0, 0));
    for (const [l, t] of [[17, 0], [17, 9], [-5, 30], [40, 22], [39, 23]]) last = moved.update(view(l, t));
    const fresh = makePicture().update(view(39, 23));
    expect(last && (last.canvas as unknown as MemoryCanvas).pixels()).toEqual(fresh && (fresh.canvas as unknown as MemoryCanvas).pixels());
    expect(last?.painted).toEqual(fresh?.painted);
    expect(fresh?.painted).not.toBeNull();
    // A second whole laying over the kept pixels (somewhere else) comes out as clean as the first.
    const again = moved.update(view(70, 40, { version: 2 }));
    const clean = makePicture().update(view(70, 40, { version: 2 }));
    expect(again && (again.canvas as unknown as MemoryCanvas).pixels()).toEqual(clean && (clean.canvas as unknown as MemoryCanvas).pixels());
  });

  it("lays anew after a zoom or new caches, and not at all for the same view", () => {
    vi.spyOn(document, "createElement").mockImplementation(() => new MemoryCanvas() as unknown as HTMLElement);
    const gathered: PixelBox[] = [];
    const picture = new CirclePicture(STAMPS, () => SIZE, (_v, box) => {
      gathered.push(box);
      return { count: 0, look: new Int32Array(0), xs: new Int32Array(0), ys: new Int32Array(0) };
    });
    picture.update(view(0, 0));
    picture.update(view(0, 0));
    picture.update(view(10, 0));
    picture.update(view(10, 0, { zoom: 11 }));
    picture.update(view(10, 0, { zoom: 11, version: 2 }));
    const whole: PixelBox = [0, 0, 59, 49];
    expect(gathered).toEqual([whole, [50, 0, 59, 49], whole, whole]);
  });
});

const pixelsOf = (shown: ReturnType<CirclePicture["update"]>) => shown && (shown.canvas as unknown as MemoryCanvas).pixels();
const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

/**
 * Whole layings handed "elsewhere": laid here in three bands as the workers lay them, each band answered when the
 * test says (`give(k)`: band k; `give()`: all still out), counting the bands released.
 */
function layingElsewhere() {
  const asked: PictureView[] = [];
  const answers: Array<{ give: (k?: number) => void; fail: () => void }> = [];
  const released = { count: 0 };
  let failed = false;
  const lay = (v: PictureView): Promise<Band>[] | null => {
    if (failed) return null;
    asked.push(v);
    const tops = [0, 13, 31];
    const settle: Array<{ resolve: (band: Band) => void; reject: (e: Error) => void }> = [];
    const bands = tops.map(
      (top, k) =>
        new Promise<Band>((resolve, reject) => {
          settle[k] = {
            resolve: () => {
              const box: PixelBox = [0, top, v.width - 1, (tops[k + 1] ?? v.height) - 1];
              const pixels = new Uint8ClampedArray(v.width * (box[3] - box[1] + 1) * 4);
              const part = layBox(gatherPoints(v, box), STAMPS, SIZE, box, () => pixels);
              resolve({ box, pixels: part ? pixels : null, part, release: () => (released.count += 1) });
            },
            reject,
          };
        }),
    );
    answers.push({
      give: (k) => (k === undefined ? settle.forEach((b) => b.resolve({} as Band)) : settle[k].resolve({} as Band)),
      fail: () => ((failed = true), settle[1].reject(new Error("worker gone"))),
    });
    return bands;
  };
  return { asked, answers, lay, released };
}

describe("the circle picture laid elsewhere", () => {
  it("shows nothing until the bands are back, then the bytes of a laying here, and pans from them", async () => {
    vi.spyOn(document, "createElement").mockImplementation(() => new MemoryCanvas() as unknown as HTMLElement);
    const { asked, answers, lay } = layingElsewhere();
    const ready = vi.fn();
    const picture = new CirclePicture(STAMPS, () => SIZE, gatherPoints, lay, ready);
    expect(picture.update(view(0, 0))).toBeNull();
    expect(picture.waiting).toBe(true);
    // A pan before the bands are back waits for them too.
    expect(picture.update(view(6, 4))).toBeNull();
    expect(asked).toHaveLength(1);
    answers[0].give();
    await settled();
    expect(ready).toHaveBeenCalledTimes(1);
    expect(picture.waiting).toBe(false);
    const back = picture.update(view(0, 0));
    const fresh = makePicture().update(view(0, 0));
    expect(pixelsOf(back)).toEqual(pixelsOf(fresh));
    expect(back?.painted).toEqual(fresh?.painted);
    // The pan asked meanwhile now moves the picture and lays only the strips.
    expect(pixelsOf(picture.update(view(6, 4)))).toEqual(pixelsOf(makePicture().update(view(6, 4))));
    expect(asked).toHaveLength(1);
    // The next laying elsewhere, somewhere else, is as clean as the first.
    const zoomed = view(30, 20, { zoom: 11 });
    picture.update(zoomed);
    answers[1].give();
    await settled();
    expect(pixelsOf(picture.update(zoomed))).toEqual(pixelsOf(makePicture().update(zoomed)));
  });

  it("waits for its last band, whichever comes last, and releases every band once", async () => {
    vi.spyOn(document, "createElement").mockImplementation(() => new MemoryCanvas() as unknown as HTMLElement);
    const { answers, lay, released } = layingElsewhere();
    const ready = vi.fn();
    const picture = new CirclePicture(STAMPS, () => SIZE, gatherPoints, lay, ready);
    picture.update(view(0, 0));
    answers[0].give(2);
    answers[0].give(0);
    await settled();
    expect(ready).not.toHaveBeenCalled();
    expect(picture.update(view(0, 0))).toBeNull();
    answers[0].give(1);
    await settled();
    expect(ready).toHaveBeenCalledTimes(1);
    expect(pixelsOf(picture.update(view(0, 0)))).toEqual(pixelsOf(makePicture().update(view(0, 0))));
    expect(released.count).toBe(3);
  });

  it("puts nothing of an overtaken laying, even bands coming back amid the newer one's", async () => {
    vi.spyOn(document, "createElement").mockImplementation(() => new MemoryCanvas() as unknown as HTMLElement);
    const { answers, lay, released } = layingElsewhere();
    const picture = new CirclePicture(STAMPS, () => SIZE, gatherPoints, lay);
    // Two pictures shown first, so that both layings after them go to the same back picture.
    for (const [k, zoom] of [[0, 10], [1, 13]]) {
      picture.update(view(0, 0, { zoom }));
      answers[k].give();
      await settled();
    }
    picture.update(view(0, 0, { zoom: 12 }));
    const zoomed = view(20, 10, { zoom: 11 });
    picture.update(zoomed);
    answers[3].give(0);
    answers[3].give(1);
    await settled();
    answers[2].give();
    await settled();
    answers[3].give(2);
    await settled();
    expect(pixelsOf(picture.update(zoomed))).toEqual(pixelsOf(makePicture().update(zoomed)));
    expect(released.count).toBe(12);
  });

  it("drops an answer that a zoom overtook, and shows the newer one", async () => {
    vi.spyOn(document, "createElement").mockImplementation(() => new MemoryCanvas() as unknown as HTMLElement);
    const { asked, answers, lay } = layingElsewhere();
    const ready = vi.fn();
    const picture = new CirclePicture(STAMPS, () => SIZE, gatherPoints, lay, ready);
    picture.update(view(0, 0));
    const zoomed = view(20, 10, { zoom: 11 });
    expect(picture.update(zoomed)).toBeNull();
    expect(asked).toHaveLength(2);
    answers[0].give();
    await settled();
    expect(ready).not.toHaveBeenCalled();
    expect(picture.waiting).toBe(true);
    answers[1].give();
    await settled();
    expect(ready).toHaveBeenCalledTimes(1);
    expect(pixelsOf(picture.update(zoomed))).toEqual(pixelsOf(makePicture().update(zoomed)));
  });

  it("lays here after the laying elsewhere failed", async () => {
    vi.spyOn(document, "createElement").mockImplementation(() => new MemoryCanvas() as unknown as HTMLElement);
    const { answers, lay } = layingElsewhere();
    const ready = vi.fn();
    const picture = new CirclePicture(STAMPS, () => SIZE, gatherPoints, lay, ready);
    picture.update(view(0, 0));
    answers[0].fail();
    await settled();
    expect(ready).toHaveBeenCalledTimes(1);
    const here = picture.update(view(0, 0));
    expect(here).not.toBeNull();
    expect(pixelsOf(here)).toEqual(pixelsOf(makePicture().update(view(0, 0))));
  });
});

describe("the picture standing in while a laying is out", () => {
  it("is the picture shown last, until the bands are back; none for other caches or before any picture", async () => {
    vi.spyOn(document, "createElement").mockImplementation(() => new MemoryCanvas() as unknown as HTMLElement);
    const { answers, lay } = layingElsewhere();
    const picture = new CirclePicture(STAMPS, () => SIZE, gatherPoints, lay);
    picture.update(view(0, 0));
    expect(picture.standIn()).toBeNull();
    answers[0].give();
    await settled();
    const shown = picture.update(view(0, 0));
    expect(picture.standIn()).toBeNull();
    picture.update(view(20, 10, { zoom: 11 }));
    const standIn = picture.standIn();
    expect(standIn?.canvas).toBe(shown?.canvas);
    expect(standIn?.view).toMatchObject({ zoom: 10, left: 0, top: 0 });
    expect(standIn?.painted).toEqual(shown?.painted);
    answers[1].give();
    await settled();
    expect(picture.standIn()).toBeNull();
    picture.update(view(0, 0, { zoom: 12, version: 2 }));
    expect(picture.waiting).toBe(true);
    expect(picture.standIn()).toBeNull();
  });

  // A cache at absolute pixel (ax, ay) of the shown zoom lies at (ax, ay) × scale of the new one.
  it.each([
    ["the same view", view(0, 0), [2, 3, 9, 9], view(0, 0), [2, 3, 8, 7, 2, 3, 8, 7]],
    ["a zoom in about the pixel origin", view(10, 20, { originX: 100, originY: 200 }), [0, 0, 9, 4], view(30, 40, { originX: 200, originY: 400, zoom: 11 }), [0, 0, 10, 5, 20, 40, 20, 10]],
    ["a zoom out", view(10, 20, { originX: 100, originY: 200, zoom: 11 }), [4, 2, 7, 5], view(0, 0, { originX: 50, originY: 100 }), [4, 2, 4, 4, 7, 11, 2, 2]],
    ["device pixels at ratio 2", view(0, 0, { ratio: 2 }), [4, 6, 7, 9], view(0, 0, { ratio: 2, zoom: 11 }), [4, 6, 4, 4, 4, 6, 4, 4]],
  ] as const)("places %s", (_name, shown, painted, now, want) => {
    const scale = 2 ** (now.zoom - shown.zoom);
    expect(standInPlacement(shown, painted as unknown as PixelBox, now, scale)).toEqual(want);
  });
});

describe("the strips a move uncovers", () => {
  it.each([
    [10, 0, [[0, 0, 9, 49]]],
    [-10, 0, [[50, 0, 59, 49]]],
    [0, 7, [[0, 0, 59, 6]]],
    [-4, -3, [[56, 0, 59, 49], [0, 47, 55, 49]]],
    [0, 0, []],
  ])("by (%i, %i)", (dx, dy, want) => {
    expect(uncovered(dx, dy, 60, 50)).toEqual(want);
  });

  it.each([
    ["wholly inside", [0, 0, 10, 6, 20, 40, 20, 12], [0, 0, 100, 100], [0, 0, 10, 6, 20, 40, 20, 12]],
    ["cut on the left and the bottom, the source alike at twice the size", [4, 2, 10, 6, 20, 40, 20, 12], [30, 0, 100, 46], [9, 2, 5, 3, 30, 40, 10, 6]],
    ["cut on every side, shrunk to half", [0, 0, 40, 40, -5, -5, 20, 20], [0, 0, 10, 10], [10, 10, 20, 20, 0, 0, 10, 10]],
    ["wholly outside", [0, 0, 10, 6, 20, 40, 20, 12], [40, 0, 100, 100], null],
    ["touching the edge only", [0, 0, 10, 6, 20, 40, 20, 12], [0, 52, 100, 100], null],
  ] as const)("clips a placement to the shown part of the map: %s", (_name, placement, [x0, y0, x1, y1], want) => {
    expect(clipPlacement(placement, x0, y0, x1, y1)).toEqual(want);
  });
});
