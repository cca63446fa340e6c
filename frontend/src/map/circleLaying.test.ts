import { afterEach, describe, expect, it, vi } from "vitest";
import { bandTops, gatherStamps, layBox, ListDensity, ListPixels, stampRun, type CircleList, type PictureFrame, type PixelBox } from "./circleLaying";
import { CircleWorkers, type Band } from "./circleWorkers";
import type { FromWorker, ToWorker } from "./circleWorker";
import { stampFromPixels, type Stamp } from "./stampRaster";
import { dashedRing, disc, randomSource } from "./testing/stamps";

const LOOKS: Stamp[] = [
  disc(24, [250, 20, 20, 255]),
  disc(24, [15, 23, 42, 235]),
  disc(19, [20, 200, 250, 230]),
  dashedRing(24, [245, 158, 11, 255]),
  disc(17, [255, 255, 255, 190]),
  // Paint up to every edge of its square, so that a stamp cut one row or column short shows.
  stampFromPixels(11, new Uint8ClampedArray(11 * 11 * 4).map((_, i) => (i % 4 === 3 ? 200 : 90 + (i % 4) * 40))),
];
const SIZE = 24;

/** `count` caches over a width × height picture and a margin beyond it, some piled, in plane units of `1 / scale`. */
function randomList(seed: number, width: number, height: number, count: number, scale: number): CircleList {
  const random = randomSource(seed);
  const spots = [...Array(5)].map(() => [random(width + 60) - 30, random(height + 60) - 30]);
  const plane = new Float64Array(2 * count);
  const look = new Int32Array(count);
  for (let k = 0; k < count; k++) {
    const [x, y] = k % 3 === 0 ? spots[random(spots.length)].map((v) => v + random(7)) : [random(width + 60) - 30, random(height + 60) - 30];
    // A little off the pixel grid, so that the rounding to pixels takes part.
    plane[2 * k] = (x + random(100) / 250) / scale;
    plane[2 * k + 1] = (y + random(100) / 250) / scale;
    look[k] = random(LOOKS.length);
  }
  return { plane, look };
}

/** The box laid alone (straight alpha, w × h of the box) and the part with paint. */
function layAlone(list: CircleList, frame: PictureFrame, box: PixelBox): { pixels: Uint8ClampedArray; part: PixelBox | null } {
  const pixels = new Uint8ClampedArray((box[2] - box[0] + 1) * (box[3] - box[1] + 1) * 4);
  const run = gatherStamps(new ListPixels(list).at(frame.scale), list.look, frame, box, stampRun(list.look.length));
  return { pixels, part: layBox(run, LOOKS, frame.size, box, () => pixels) };
}

/** Bands of full width joined into one picture. */
function joined(width: number, height: number, bands: Band[]): Uint8ClampedArray {
  const out = new Uint8ClampedArray(width * height * 4);
  for (const { box, pixels } of bands) if (pixels) out.set(pixels, box[1] * width * 4);
  return out;
}

function bandBoxes(tops: number[], width: number, height: number): PixelBox[] {
  return tops.map((top, k) => [0, top, width - 1, (tops[k + 1] ?? height) - 1]);
}

describe("laying the picture in bands", () => {
  it.each([
    ["four even bands, ratio 1", 131, 97, 400, 1, 4, 1],
    ["eight bands over piles, a width not a multiple of 32", 101, 120, 900, 2, 8, 1],
    ["ratio 2, three bands", 96, 80, 300, 3, 3, 2],
    ["as many bands as rows", 70, 30, 200, 4, 30, 1],
    ["one band", 64, 64, 150, 5, 1, 1],
  ])("gives the bytes of one laying: %s", (_name, width, height, count, seed, bands, ratio) => {
    const scale = 2048;
    const list = randomList(seed, width / ratio, height / ratio, count, scale);
    const frame: PictureFrame = { scale, ox: 12 - 7, oy: 12 - 5, ratio, size: SIZE };
    const whole = layAlone(list, frame, [0, 0, width - 1, height - 1]);
    const tops = bands === height ? [...Array(height).keys()] : bandTops(new ListPixels(list).at(scale), frame, width, height, bands).tops;
    expect(tops[0]).toBe(0);
    expect(tops.every((t, k) => k === 0 || (t > tops[k - 1] && t < height))).toBe(true);
    const laid = bandBoxes(tops, width, height).map((box): Band => ({ box, ...layAlone(list, frame, box) }));
    expect(joined(width, height, laid)).toEqual(whole.pixels);
    // The parts with paint, moved into the picture, cover exactly what the one laying painted.
    const parts = laid.filter((b) => b.part).map((b) => [b.part![0], b.part![1] + b.box[1], b.part![2], b.part![3] + b.box[1]]);
    expect([Math.min(...parts.map((p) => p[0])), Math.min(...parts.map((p) => p[1])), Math.max(...parts.map((p) => p[2])), Math.max(...parts.map((p) => p[3]))]).toEqual(whole.part);
  });

  it("puts the band edges where the stamps' rows are, and counts the stamps on the picture", () => {
    // Forty stamps in the top quarter, ten spread below: most edges fall into the top quarter.
    const width = 200, height = 400;
    const ys = [...Array(40)].map((_, k) => (k * 7) % 90).concat([...Array(10)].map((_, k) => 100 + k * 29));
    const px = new Float64Array(ys.flatMap((y, k) => [(k * 37) % width, y]));
    // Two more far off the picture.
    const off = Float64Array.from([...px, -500, 10, 50, 900]);
    const { tops, stamps } = bandTops(off, { scale: 1, ox: 0, oy: 0, ratio: 1, size: SIZE }, width, height, 4);
    expect(stamps).toBe(50);
    expect(tops.length).toBe(4);
    expect(tops.filter((t) => t < 110).length).toBeGreaterThanOrEqual(3);
  });

  it("gives no band edge beyond the picture when there are fewer rows with stamps than bands", () => {
    const px = Float64Array.from([5, 0]);
    const { tops } = bandTops(px, { scale: 1, ox: 0, oy: 0, ratio: 1, size: 4 }, 10, 6, 5);
    expect(tops[0]).toBe(0);
    expect(tops.every((t) => t < 6)).toBe(true);
  });
});

describe("the estimate of the stamps on a picture", () => {
  const exact = (list: CircleList, frame: PictureFrame, width: number, height: number) => bandTops(new ListPixels(list).at(frame.scale), frame, width, height, 1).stamps;

  it.each([
    ["the whole list on the picture", 0, 0, 1],
    ["a quarter of it, ratio 1", 60, 45, 1],
    ["a corner, ratio 2", 150, 110, 2],
  ])("is near the count of the stamps meeting the picture: %s", (_name, ox, oy, ratio) => {
    const scale = 2048, width = 240, height = 180;
    const list = randomList(11, width, height, 20000, scale);
    const frame: PictureFrame = { scale, ox, oy, ratio, size: SIZE };
    const want = exact(list, frame, width, height);
    expect(Math.abs(new ListDensity(list.plane).estimate(frame, width, height) - want)).toBeLessThan(0.05 * want + 50);
  });

  it("is none for a picture away from the caches or without any, and all for caches on one spot", () => {
    const scale = 2048;
    const list = randomList(12, 100, 100, 2000, scale);
    expect(new ListDensity(list.plane).estimate({ scale, ox: 5000, oy: 0, ratio: 1, size: SIZE }, 100, 100)).toBe(0);
    expect(new ListDensity(new Float64Array(0)).estimate({ scale, ox: 0, oy: 0, ratio: 1, size: SIZE }, 100, 100)).toBe(0);
    const spot = new Float64Array(2 * 500).map((_, i) => (i % 2 === 0 ? 40 : 30) / scale);
    expect(new ListDensity(spot).estimate({ scale, ox: 0, oy: 0, ratio: 1, size: SIZE }, 100, 100)).toBeCloseTo(500);
    // Its stamps' right edge at x = 40 - 70 + 24 < 0: off the picture.
    expect(new ListDensity(spot).estimate({ scale, ox: 70, oy: 0, ratio: 1, size: SIZE }, 100, 100)).toBe(0);
  });
});

// The worker's module run in this thread, once per fake worker, behind a Worker's face.
class FakeWorker {
  onmessage: ((e: MessageEvent<FromWorker>) => void) | null = null;
  onerror: (() => void) | null = null;
  onmessageerror: (() => void) | null = null;
  readonly received: ToWorker[] = [];
  terminated = false;
  constructor(private readonly handle: (e: { data: ToWorker }) => void) {}
  postMessage(message: ToWorker, _transfer?: Transferable[]) {
    this.received.push(message);
    const data = structuredClone(message);
    queueMicrotask(() => this.handle({ data }));
  }
  terminate() {
    this.terminated = true;
  }
}

async function fakeWorker(): Promise<FakeWorker> {
  vi.resetModules();
  let worker: FakeWorker | null = null;
  const scope = {
    onmessage: null as ((e: { data: ToWorker }) => void) | null,
    postMessage: (message: FromWorker) => queueMicrotask(() => worker!.onmessage?.({ data: message } as MessageEvent<FromWorker>)),
  };
  vi.stubGlobal("self", scope);
  await import("./circleWorker");
  vi.unstubAllGlobals();
  worker = new FakeWorker((e) => scope.onmessage!(e));
  return worker;
}

afterEach(() => vi.unstubAllGlobals());

describe("the circle workers", () => {
  const width = 120, height = 90, scale = 4096;
  const list = randomList(7, width, height, 500, scale);
  const frame: PictureFrame = { scale, ox: 12, oy: 12, ratio: 1, size: SIZE };
  const whole = (l: CircleList, f: PictureFrame) => layAlone(l, f, [0, 0, width - 1, height - 1]).pixels;

  it("lay bands they split themselves, joining to the page's laying, sending each worker the list only when it is new", async () => {
    const fakes = [await fakeWorker(), await fakeWorker()];
    const workers = new CircleWorkers(fakes as unknown as Worker[]);
    const lay = async (n: number, l: CircleList, f: PictureFrame) => {
      const bands = await Promise.all(workers.lay(n, l, LOOKS, f, width, height, 4));
      // The split of the page's own rule, every row in one band.
      expect(bands.map((b) => b.box)).toEqual(bandBoxes(bandTops(new ListPixels(l).at(scale), f, width, height, 4).tops, width, height));
      return joined(width, height, bands);
    };
    expect(await lay(1, list, frame)).toEqual(whole(list, frame));
    // Another view of the same list: only the laying is sent.
    const moved: PictureFrame = { ...frame, ox: 20, oy: 3 };
    expect(await lay(1, list, moved)).toEqual(whole(list, moved));
    // A new list goes to each worker before its next laying.
    const other = randomList(8, width, height, 300, scale);
    expect(await lay(2, other, frame)).toEqual(whole(other, frame));
    expect(fakes.map((f) => f.received.map((m) => m.kind).join(" "))).toEqual(["list lay lay list lay", "list lay lay list lay"]);
    expect(fakes.map((f) => f.received.filter((m) => m.kind === "lay").map((m) => (m.kind === "lay" ? m.mine.join() : "")))).toEqual([
      ["0,2", "0,2", "0,2"],
      ["1,3", "1,3", "1,3"],
    ]);
  });

  it("answer the bands beyond the split empty, when fewer rows hold stamps than there are bands", async () => {
    const one: CircleList = { plane: Float64Array.from([40 / scale, 30 / scale]), look: Int32Array.from([0]) };
    const workers = new CircleWorkers([(await fakeWorker()) as unknown as Worker]);
    const bands = await Promise.all(workers.lay(1, one, LOOKS, frame, width, height, 200));
    expect(bands.length).toBe(200);
    expect(bands.filter((b) => b.pixels).length).toBeGreaterThan(0);
    expect(bands.filter((b) => !b.pixels).every((b) => b.part === null)).toBe(true);
    expect(joined(width, height, bands)).toEqual(whole(one, frame));
  });

  it("lay into the buffers of bands already put, cleared first, and hand back those too small", async () => {
    const fakes = [await fakeWorker(), await fakeWorker()];
    const workers = new CircleWorkers(fakes as unknown as Worker[]);
    const first = await Promise.all(workers.lay(1, list, LOOKS, frame, width, height, 4));
    for (const band of first) band.release?.();
    // Released twice: still one spare per band.
    first[0].release?.();
    const moved: PictureFrame = { ...frame, ox: 16, oy: 9 };
    const again = await Promise.all(workers.lay(1, list, LOOKS, moved, width, height, 4));
    const lays = fakes.map((f) => f.received.filter((m) => m.kind === "lay").at(-1)!);
    expect(lays.map((m) => (m.kind === "lay" ? m.spares.length : 0))).toEqual([2, 2]);
    expect(joined(width, height, again)).toEqual(whole(list, moved));
    // A picture twice as tall has bands too large for every spare: the spares come back to be used later.
    for (const band of again) band.release?.();
    const tall = await Promise.all(workers.lay(1, list, LOOKS, frame, width, 2 * height, 4));
    for (const band of tall) band.release?.();
    const third = await Promise.all(workers.lay(1, list, LOOKS, frame, width, height, 4));
    expect(fakes.map((f) => { const m = f.received.at(-1)!; return m.kind === "lay" ? m.spares.length : -1; })).toEqual([2, 2]);
    expect(joined(width, height, third)).toEqual(whole(list, frame));
  });

  it("fail as a whole when one fails: the laying out is refused and there are none any more", async () => {
    const fakes = [await fakeWorker(), await fakeWorker()];
    const workers = new CircleWorkers(fakes as unknown as Worker[]);
    const laying = Promise.all(workers.lay(1, list, LOOKS, frame, width, height, 2));
    fakes[1].onerror!();
    await expect(laying).rejects.toThrow();
    expect(workers.size).toBe(0);
    expect(fakes.every((f) => f.terminated)).toBe(true);
  });

  it("fail on a worker's error answer", async () => {
    const fake: FakeWorker = new FakeWorker(({ data }) => {
      if (data.kind === "lay") queueMicrotask(() => fake.onmessage?.({ data: { id: data.ids[0], error: "broken" } } as MessageEvent<FromWorker>));
    });
    const workers = new CircleWorkers([fake as unknown as Worker]);
    await expect(Promise.all(workers.lay(1, list, LOOKS, frame, width, height, 2))).rejects.toThrow("broken");
    expect(workers.size).toBe(0);
  });

  it("answer a laying of a list never sent with an error", async () => {
    const fake = await fakeWorker();
    const answers: FromWorker[] = [];
    fake.onmessage = (e) => answers.push(e.data);
    fake.postMessage({ kind: "lay", list: 9, frame, width: 10, height: 10, bands: 2, mine: [0, 1], ids: [5, 6], spares: [] });
    await new Promise((r) => setTimeout(r, 0));
    expect(answers).toEqual([{ id: 5, error: expect.stringContaining("no list") }]);
  });
});
