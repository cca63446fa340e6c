// Country outlines of the world and Europe maps, the country-name aliases that
// turn a cache's country text into an outline key, the per-country aggregation
// of finds and the two projections into the maps' SVG view boxes.
import { feature } from "topojson-client";
import type { Topology, GeometryCollection } from "topojson-specification";
import atlas from "world-atlas/countries-110m.json";

export interface CountryShape {
  key: string;
  nameEn: string;
  nameDe: string;
  isEurope: boolean;
  pathWorld: string;
  pathEurope: string;
}

export interface MicroState {
  key: string;
  nameEn: string;
  nameDe: string;
  lat: number;
  lon: number;
  worldPos: ScreenPoint;
  europePos: ScreenPoint;
}

export interface StatsCountryShapes {
  shapes: CountryShape[];
  microstates: MicroState[];
  totalEuropeCount: number;
  aliases: Map<string, string>;
}

export interface ScreenPoint {
  x: number;
  y: number;
}

export type Projection = (lat: number, lon: number) => ScreenPoint;
type Ring = number[][];
type PolygonRings = Ring[];

interface MicroStateRow {
  key: string;
  nameEn: string;
  nameDe: string;
  lat: number;
  lon: number;
  aliases: string[];
}

const MICROSTATES: MicroStateRow[] = [
  { key: "AND", nameEn: "Andorra", nameDe: "Andorra", lat: 42.5462, lon: 1.6016, aliases: ["andorra"] },
  { key: "LIE", nameEn: "Liechtenstein", nameDe: "Liechtenstein", lat: 47.166, lon: 9.5554, aliases: ["liechtenstein", "principality of liechtenstein", "furstentum liechtenstein"] },
  { key: "MCO", nameEn: "Monaco", nameDe: "Monaco", lat: 43.7384, lon: 7.4246, aliases: ["monaco"] },
  { key: "SMR", nameEn: "San Marino", nameDe: "San Marino", lat: 43.9424, lon: 12.4578, aliases: ["san marino"] },
  { key: "VAT", nameEn: "Vatican City", nameDe: "Vatikanstadt", lat: 41.9029, lon: 12.4534, aliases: ["vatican city", "vatican", "holy see", "vatikanstadt", "vatikan"] },
  { key: "MLT", nameEn: "Malta", nameDe: "Malta", lat: 35.9375, lon: 14.3754, aliases: ["malta"] },
  { key: "GIB", nameEn: "Gibraltar", nameDe: "Gibraltar", lat: 36.1408, lon: -5.3536, aliases: ["gibraltar"] },
  { key: "FRO", nameEn: "Faroe Islands", nameDe: "Färöer", lat: 61.8926, lon: -6.9118, aliases: ["faroe islands", "faroe", "faroer"] },
  { key: "JEY", nameEn: "Jersey", nameDe: "Jersey", lat: 49.2144, lon: -2.1312, aliases: ["jersey"] },
  { key: "GGY", nameEn: "Guernsey", nameDe: "Guernsey", lat: 49.4657, lon: -2.5853, aliases: ["guernsey", "alderney", "sark"] },
  { key: "IMN", nameEn: "Isle of Man", nameDe: "Isle of Man", lat: 54.2361, lon: -4.5481, aliases: ["isle of man"] },
  { key: "ALA", nameEn: "Åland Islands", nameDe: "Åland", lat: 60.1785, lon: 19.9156, aliases: ["aland islands", "aland"] },
];

const MICROSTATE_KEYS = new Set(MICROSTATES.map((m) => m.key));

const EUROPE_KEYS = new Set(
  (
    "008 040 112 056 070 100 191 196 203 208 233 246 250 276 300 348 352 372 380 kosovo 428 440 442 807 " +
    "498 499 528 578 616 620 642 643 688 703 705 724 752 756 792 804 826"
  ).split(" "),
);

const GERMAN_NAMES: Record<string, string> = {
  "008": "Albanien", "012": "Algerien", "032": "Argentinien", "036": "Australien", "040": "Österreich",
  "056": "Belgien", "070": "Bosnien und Herzegowina", "076": "Brasilien", "100": "Bulgarien",
  "112": "Weißrussland", "124": "Kanada", "152": "Chile", "156": "China", "158": "Taiwan",
  "170": "Kolumbien", "188": "Costa Rica", "191": "Kroatien", "192": "Kuba", "196": "Zypern",
  "203": "Tschechien", "208": "Dänemark", "214": "Dominikanische Republik", "233": "Estland",
  "246": "Finnland", "250": "Frankreich", "254": "Französisch-Guayana", "268": "Georgien",
  "276": "Deutschland", "300": "Griechenland", "304": "Grönland", "348": "Ungarn", "352": "Island",
  "356": "Indien", "360": "Indonesien", "372": "Irland", "376": "Israel", "380": "Italien",
  "392": "Japan", "400": "Jordanien", "410": "Südkorea", "428": "Lettland", "440": "Litauen",
  "442": "Luxemburg", "458": "Malaysia", "484": "Mexiko", "498": "Moldawien", "499": "Montenegro",
  "504": "Marokko", "528": "Niederlande", "554": "Neuseeland", "578": "Norwegen", "604": "Peru",
  "616": "Polen", "620": "Portugal", "642": "Rumänien", "643": "Russland", "682": "Saudi-Arabien",
  "688": "Serbien", "703": "Slowakei", "704": "Vietnam", "705": "Slowenien", "710": "Südafrika",
  "724": "Spanien", "752": "Schweden", "756": "Schweiz", "764": "Thailand",
  "784": "Vereinigte Arabische Emirate", "788": "Tunesien", "792": "Türkei", "804": "Ukraine",
  "807": "Nordmazedonien", "818": "Ägypten", "826": "Vereinigtes Königreich", "840": "Vereinigte Staaten",
  kosovo: "Kosovo", n_cyprus: "Nordzypern",
};

// key: its aliases, comma separated (already normalised)
const EXTRA_ALIASES: Array<[string, string]> = [
  ["008", "albania, albanien"],
  ["040", "austria, osterreich"],
  ["112", "belarus, weissrussland"],
  ["056", "belgium, belgien"],
  ["070", "bosnia and herzegovina, bosnia and herz, bosnien und herzegowina, bosnien"],
  ["100", "bulgaria, bulgarien"],
  ["191", "croatia, kroatien, hrvatska"],
  ["196", "cyprus, zypern"],
  ["n_cyprus", "northern cyprus, nordzypern"],
  ["203", "czechia, czech republic, tschechien, tschechische republik"],
  ["208", "denmark, danemark"],
  ["233", "estonia, estland"],
  ["246", "finland, finnland"],
  ["250", "france, frankreich"],
  ["276", "germany, deutschland"],
  ["300", "greece, griechenland"],
  ["348", "hungary, ungarn"],
  ["352", "iceland, island"],
  ["372", "ireland, irland"],
  ["380", "italy, italien"],
  ["kosovo", "kosovo"],
  ["428", "latvia, lettland"],
  ["440", "lithuania, litauen"],
  ["442", "luxembourg, luxemburg"],
  ["807", "north macedonia, macedonia, nordmazedonien, mazedonien"],
  ["498", "moldova, republic of moldova, moldawien"],
  ["499", "montenegro"],
  ["528", "netherlands, the netherlands, niederlande, holland"],
  ["578", "norway, norwegen, svalbard, svalbard and jan mayen"],
  ["616", "poland, polen"],
  ["620", "portugal, madeira, azores, azoren"],
  ["642", "romania, rumanien"],
  ["643", "russia, russian federation, russland"],
  ["688", "serbia, serbien"],
  ["703", "slovakia, slowakei"],
  ["705", "slovenia, slowenien"],
  ["724", "spain, spanien, canary islands, kanarische inseln, balearic islands"],
  ["752", "sweden, schweden"],
  ["756", "switzerland, schweiz"],
  ["792", "turkey, turkiye, turkei"],
  ["804", "ukraine"],
  ["826", "united kingdom, uk, great britain, grossbritannien, vereinigtes konigreich, england, scotland, schottland, wales, northern ireland, nordirland"],
  ["840", "united states, united states of america, usa, us, vereinigte staaten"],
  ["124", "canada, kanada"],
  ["484", "mexico, mexiko"],
  ["076", "brazil, brasilien"],
  ["032", "argentina, argentinien"],
  ["152", "chile"],
  ["604", "peru"],
  ["170", "colombia, kolumbien"],
  ["188", "costa rica"],
  ["192", "cuba, kuba"],
  ["214", "dominican republic, dominican rep, dominikanische republik"],
  ["710", "south africa, sudafrika"],
  ["818", "egypt, agypten"],
  ["504", "morocco, marokko"],
  ["788", "tunisia, tunesien"],
  ["784", "united arab emirates, uae, vereinigte arabische emirate"],
  ["376", "israel"],
  ["400", "jordan, jordanien"],
  ["392", "japan"],
  ["410", "south korea, republic of korea, sudkorea"],
  ["156", "china"],
  ["158", "taiwan"],
  ["764", "thailand"],
  ["704", "vietnam"],
  ["360", "indonesia, indonesien"],
  ["458", "malaysia"],
  ["356", "india, indien"],
  ["036", "australia, australien"],
  ["554", "new zealand, neuseeland"],
  ["254", "french guiana, guyane, guyane francaise, franzosisch guayana, franzosisch guyana, franzoesisch guayana, franzoesisch guyana"],
  ["304", "greenland, gronland"],
  ["268", "georgia, georgien"],
  ["051", "armenia, armenien"],
  ["031", "azerbaijan, aserbaidschan"],
];

const EUROPE_BOX = { west: -32, east: 58, south: 28, north: 76 };

export function normalizeCountryName(text: string): string {
  return text
    .trim()
    .toLowerCase()
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .replace(/ß/g, "ss")
    .replace(/[^a-z0-9]+/g, " ")
    .trim();
}

export function countryKeyFromName(name: string): string {
  return normalizeCountryName(name).replace(/\s+/g, "_");
}

export function isEuropeanCountryKey(key: string): boolean {
  return EUROPE_KEYS.has(key) || MICROSTATE_KEYS.has(key);
}

const toRad = (deg: number) => (deg * Math.PI) / 180;
const A1 = 1.340264;
const A2 = -0.081106;
const A3 = 0.000893;
const A4 = 0.003796;

export function equalEarthProject(lat: number, lon: number): ScreenPoint {
  const phi = toRad(Math.max(-89.9, Math.min(89.9, lat)));
  const lambda = toRad(lon);
  const theta = Math.asin((Math.sqrt(3) / 2) * Math.sin(phi));
  const t2 = theta * theta;
  const t6 = t2 * t2 * t2;
  const y = theta * (A1 + A2 * t2 + t6 * (A3 + A4 * t2));
  const x = (2 * Math.sqrt(3) * lambda * Math.cos(theta)) / (3 * (A1 + 3 * A2 * t2 + t6 * (7 * A3 + 9 * A4 * t2)));
  return { x: 480 + 172 * x, y: 242 - 172 * y };
}

const SIN54 = Math.sin(toRad(54));
const COS54 = Math.cos(toRad(54));

export function europeAzimuthalProject(lat: number, lon: number): ScreenPoint {
  const phi = toRad(lat);
  const dl = toRad(lon - 15);
  const c = SIN54 * Math.sin(phi) + COS54 * Math.cos(phi) * Math.cos(dl);
  const k = Math.sqrt(2 / Math.max(1e-6, 1 + c));
  const x = k * Math.cos(phi) * Math.sin(dl);
  const y = k * (COS54 * Math.sin(phi) - SIN54 * Math.cos(phi) * Math.cos(dl));
  return { x: 390 + 780 * x, y: 270 - 780 * y };
}

/** A ring as SVG path text; a jump across the antimeridian starts a new sub-path instead of a line across the map. */
export function ringToSvgPath(ring: Ring, project: Projection): string {
  if (ring.length < 2) return "";
  let out = "";
  let previousLon = 0;
  ring.forEach(([lon, lat], i) => {
    const { x, y } = project(lat, lon);
    const move = i === 0 || Math.abs(lon - previousLon) > 180;
    out += `${move ? "M" : "L"}${x.toFixed(1)} ${y.toFixed(1)}`;
    previousLon = lon;
  });
  return out + "Z";
}

export function touchesEuropeBox(ring: Ring): boolean {
  return ring.some(([lon, lat]) => lon >= EUROPE_BOX.west && lon <= EUROPE_BOX.east && lat >= EUROPE_BOX.south && lat <= EUROPE_BOX.north);
}

/** All rings (outer and holes) of the given polygons as one path text. */
export function geometryToSvgPath(polygons: PolygonRings[], project: Projection): string {
  return polygons.flatMap((rings) => rings.map((ring) => ringToSvgPath(ring, project))).join("");
}

interface AtlasFeature {
  id?: string | number;
  properties: { name?: string } | null;
  geometry: { type: string; coordinates: unknown } | null;
}

function polygonsOf(geometry: AtlasFeature["geometry"]): PolygonRings[] | null {
  if (!geometry) return null;
  if (geometry.type === "Polygon") return [geometry.coordinates as PolygonRings];
  if (geometry.type === "MultiPolygon") return geometry.coordinates as PolygonRings[];
  return null;
}

function makeShape(key: string, nameEn: string, nameDe: string, polygons: PolygonRings[], isEurope: boolean): CountryShape {
  const europePolygons = isEurope ? polygons.filter((rings) => rings.length > 0 && touchesEuropeBox(rings[0])) : [];
  return {
    key,
    nameEn,
    nameDe,
    isEurope,
    pathWorld: geometryToSvgPath(polygons, equalEarthProject),
    pathEurope: isEurope ? geometryToSvgPath(europePolygons, europeAzimuthalProject) : "",
  };
}

const isOverseasFrance = (rings: PolygonRings) => rings.length > 0 && rings[0].some(([lon, lat]) => lon < -20 && lat < 20);

/** Builds the outline dataset from decoded atlas features (exposed for tests with small fixtures). */
export function buildCountryShapes(features: AtlasFeature[]): StatsCountryShapes {
  const shapes: CountryShape[] = [];
  for (const f of features) {
    const name = f.properties?.name;
    if (!name) continue;
    const id = f.id === undefined || f.id === null ? null : String(f.id);
    if (id === "010" || name === "Antarctica") continue;
    const polygons = polygonsOf(f.geometry);
    if (!polygons) continue;
    const key = id ?? countryKeyFromName(name);
    const nameDe = GERMAN_NAMES[key] ?? name;
    if (key === "250") {
      const overseas = polygons.filter(isOverseasFrance);
      const mainland = polygons.filter((p) => !isOverseasFrance(p));
      shapes.push(makeShape("250", name, nameDe, mainland, true));
      if (overseas.length > 0) shapes.push(makeShape("254", "French Guiana", "Französisch-Guayana", overseas, false));
      continue;
    }
    shapes.push(makeShape(key, name, nameDe, polygons, EUROPE_KEYS.has(key)));
  }
  const microstates: MicroState[] = MICROSTATES.map(({ aliases: _aliases, ...m }) => ({
    ...m,
    worldPos: equalEarthProject(m.lat, m.lon),
    europePos: europeAzimuthalProject(m.lat, m.lon),
  }));
  const aliases = new Map<string, string>();
  for (const s of shapes) aliases.set(normalizeCountryName(s.nameEn), s.key);
  for (const m of MICROSTATES) for (const a of m.aliases) aliases.set(a, m.key);
  for (const [key, list] of EXTRA_ALIASES) for (const a of list.split(", ")) aliases.set(a, key);
  const totalEuropeCount = shapes.filter((s) => s.isEurope && s.pathEurope !== "").length + MICROSTATES.length;
  return { shapes, microstates, totalEuropeCount, aliases };
}

let cached: StatsCountryShapes | null = null;

/** The outlines of the bundled atlas, decoded on first use and kept for the page's life. */
export function loadCountryShapes(): StatsCountryShapes {
  if (!cached) {
    const topology = atlas as unknown as Topology<{ countries: GeometryCollection }>;
    const collection = feature(topology, topology.objects.countries) as unknown as { features: AtlasFeature[] };
    cached = buildCountryShapes(collection.features);
  }
  return cached;
}

export function matchCountryKey(text: string, aliases: Map<string, string> = loadCountryShapes().aliases): string | null {
  const normal = normalizeCountryName(text);
  if (normal === "") return null;
  return aliases.get(normal) ?? null;
}

export interface CountryFindEntry {
  country: string;
  count: number;
  pct: number;
  stateCount: number;
}

export interface CountryAggregate {
  key: string;
  rawName: string;
  count: number;
  pct: number;
  stateCount: number;
}

export interface CountryAggregation {
  byKey: Map<string, CountryAggregate>;
  worldFoundCount: number;
  europeFoundCount: number;
  maxWorldCount: number;
  maxEuropeCount: number;
  hasEuropeanFinds: boolean;
}

/** Finds per outline key; entries whose text names no known country are left out. */
export function aggregateCountryFinds(
  byCountry: CountryFindEntry[],
  aliases: Map<string, string> = loadCountryShapes().aliases,
): CountryAggregation {
  const byKey = new Map<string, CountryAggregate>();
  const rawCount = new Map<string, number>();
  for (const entry of byCountry) {
    const key = matchCountryKey(entry.country, aliases);
    if (!key) continue;
    const agg = byKey.get(key);
    if (!agg) {
      byKey.set(key, { key, rawName: entry.country, count: entry.count, pct: entry.pct, stateCount: entry.stateCount });
      rawCount.set(key, entry.count);
      continue;
    }
    agg.count += entry.count;
    agg.pct += entry.pct;
    agg.stateCount += entry.stateCount;
    if (entry.count > (rawCount.get(key) ?? 0)) {
      agg.rawName = entry.country;
      rawCount.set(key, entry.count);
    }
  }
  let worldFoundCount = 0;
  let europeFoundCount = 0;
  let maxWorldCount = 0;
  let maxEuropeCount = 0;
  for (const agg of byKey.values()) {
    if (agg.count <= 0) continue;
    worldFoundCount += 1;
    maxWorldCount = Math.max(maxWorldCount, agg.count);
    if (isEuropeanCountryKey(agg.key)) {
      europeFoundCount += 1;
      maxEuropeCount = Math.max(maxEuropeCount, agg.count);
    }
  }
  return { byKey, worldFoundCount, europeFoundCount, maxWorldCount, maxEuropeCount, hasEuropeanFinds: europeFoundCount > 0 };
}

/** Heat level 0–4 of a country on the logarithmic scale of the largest count. */
export function choroplethLevel(count: number, largest: number): number {
  if (count <= 0) return 0;
  if (largest <= 1) return 4;
  const r = Math.log(1 + count) / Math.log(1 + largest);
  if (r < 0.25) return 1;
  if (r < 0.5) return 2;
  if (r < 0.78) return 3;
  return 4;
}
