import { afterEach, describe, expect, it, vi } from "vitest";
import { bandTops, gatherStamps, layBox, ListPixels, stampRun, type CircleList, type PictureFrame, type PixelBox } from "./circleLaying";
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

  it("lay bands that join to the page's laying, sending each worker the list only when it is new", async () => {
    const fakes = [await fakeWorker(), await fakeWorker()];
    const workers = new CircleWorkers(fakes as unknown as Worker[]);
    const boxes = bandBoxes(bandTops(new ListPixels(list).at(scale), frame, width, height, 4).tops, width, height);
    const lay = async (n: number, l: CircleList, f: PictureFrame) => joined(width, height, await Promise.all(workers.lay(n, l, LOOKS, f, boxes)));
    const whole = layAlone(list, frame, [0, 0, width - 1, height - 1]).pixels;
    expect(await lay(1, list, frame)).toEqual(whole);
    // Another view of the same list: only the bands are sent.
    const moved: PictureFrame = { ...frame, ox: 20, oy: 3 };
    expect(await lay(1, list, moved)).toEqual(layAlone(list, moved, [0, 0, width - 1, height - 1]).pixels);
    expect(fakes.map((f) => f.received.filter((m) => m.kind === "list").length)).toEqual([1, 1]);
    // A new list goes to each worker before its next band.
    const other = randomList(8, width, height, 300, scale);
    expect(await lay(2, other, frame)).toEqual(layAlone(other, frame, [0, 0, width - 1, height - 1]).pixels);
    expect(fakes.map((f) => f.received.map((m) => m.kind).join(" "))).toEqual(["list lay lay lay lay list lay lay", "list lay lay lay lay list lay lay"]);
  });

  it("lay into the buffers of bands already put, cleared first", async () => {
    const fakes = [await fakeWorker(), await fakeWorker()];
    const workers = new CircleWorkers(fakes as unknown as Worker[]);
    const boxes = bandBoxes(bandTops(new ListPixels(list).at(scale), frame, width, height, 4).tops, width, height);
    const first = await Promise.all(workers.lay(1, list, LOOKS, frame, boxes));
    for (const band of first) band.release?.();
    // Released twice: still one spare per band.
    first[0].release?.();
    const moved: PictureFrame = { ...frame, ox: 16, oy: 9 };
    const again = await Promise.all(workers.lay(1, list, LOOKS, moved, boxes));
    const lays = fakes.flatMap((f) => f.received.filter((m) => m.kind === "lay").slice(-2));
    expect(lays.every((m) => m.kind === "lay" && m.spare instanceof ArrayBuffer)).toBe(true);
    expect(joined(width, height, again)).toEqual(layAlone(list, moved, [0, 0, width - 1, height - 1]).pixels);
  });

  it("fail as a whole when one fails: the laying out is refused and there are none any more", async () => {
    const fakes = [await fakeWorker(), await fakeWorker()];
    const workers = new CircleWorkers(fakes as unknown as Worker[]);
    const laying = Promise.all(workers.lay(1, list, LOOKS, frame, bandBoxes([0, 45], width, height)));
    fakes[1].onerror!();
    await expect(laying).rejects.toThrow();
    expect(workers.size).toBe(0);
    expect(fakes.every((f) => f.terminated)).toBe(true);
  });

  it("fail on a worker's error answer", async () => {
    const fake: FakeWorker = new FakeWorker(({ data }) => {
      if (data.kind === "lay") queueMicrotask(() => fake.onmessage?.({ data: { id: data.id, error: "broken" } } as MessageEvent<FromWorker>));
    });
    const workers = new CircleWorkers([fake as unknown as Worker]);
    await expect(Promise.all(workers.lay(1, list, LOOKS, frame, [[0, 0, width - 1, height - 1]]))).rejects.toThrow("broken");
    expect(workers.size).toBe(0);
  });

  it("answer a laying of a list never sent with an error", async () => {
    const fake = await fakeWorker();
    const answers: FromWorker[] = [];
    fake.onmessage = (e) => answers.push(e.data);
    fake.postMessage({ kind: "lay", id: 5, list: 9, frame, box: [0, 0, 9, 9] });
    await new Promise((r) => setTimeout(r, 0));
    expect(answers).toEqual([{ id: 5, error: expect.stringContaining("no list") }]);
  });
});
