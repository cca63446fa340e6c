// The attributes the interface knows: names in both languages, the name
// written back into GPX, the category, whether a "no" form exists, and the glyph.
import {
  Baby, BadgeCheck, Binoculars, Bug, Bus, CalendarRange, Camera, CarFront, CircleDollarSign, Compass, Crosshair, Dog,
  EyeOff, Flame, Flashlight, Footprints, Fuel, Gift, GlassWater, Globe, Handshake, House, MoonStar, Mountain,
  PersonCycling, PersonWheelchairMobility, Phone, Pickaxe, Puzzle, Radio, Sailboat, Snowflake, Tent, Timer, TreePine,
  TriangleExclamationPoint, Trophy, Truck, Users, Utensils, Warehouse, WavesHorizontal, Wrench, Zap,
  type LucideIcon,
} from "lucide-react";

export type AttributeCategory = "conditions" | "equipment" | "permissions" | "facilities" | "hazards";

export const attributeCategories: readonly AttributeCategory[] = ["conditions", "equipment", "permissions", "facilities", "hazards"];

export type AttributeGlyphSpec =
  | { kind: "icon"; icon: LucideIcon }
  | { kind: "drawn" }
  | { kind: "text"; text: string; sub?: string };

export interface AttributeCatalogEntry {
  id: number;
  gpxName: string;
  de: string;
  en: string;
  category: AttributeCategory;
  hasNo: boolean;
  glyph: AttributeGlyphSpec;
}

const icon = (i: LucideIcon): AttributeGlyphSpec => ({ kind: "icon", icon: i });
const drawn: AttributeGlyphSpec = { kind: "drawn" };
const text = (t: string, sub?: string): AttributeGlyphSpec => ({ kind: "text", text: t, sub });
const YES_ONLY = false;

type Row = [id: number, en: string, de: string, glyph: AttributeGlyphSpec, hasNo?: boolean];

const rows: Record<AttributeCategory, Row[]> = {
  conditions: [
    [6, "Recommended for kids", "Empfohlen für Kinder", icon(Baby)],
    [7, "Takes less than one hour", "Dauert unter 1 Stunde", icon(Timer)],
    [8, "Scenic view", "Schöne Aussicht", icon(Binoculars)],
    [9, "Significant hike", "Längere Wanderung", icon(Footprints)],
    [10, "Difficult climb", "Schwieriges Klettern", icon(Mountain)],
    [11, "May require wading", "Waten evtl. erforderlich", icon(WavesHorizontal), YES_ONLY],
    [12, "May require swimming", "Schwimmen evtl. erforderlich", drawn, YES_ONLY],
    [13, "Available 24/7", "Rund um die Uhr verfügbar", text("24/7")],
    [14, "Recommended at night", "Nachts empfohlen", icon(MoonStar)],
    [15, "Available in winter", "Im Winter verfügbar", icon(Snowflake)],
    [40, "Stealth required", "Unauffälligkeit erforderlich", icon(EyeOff)],
    [47, "Field puzzle", "Feld-Rätsel", icon(Puzzle)],
    [52, "Night cache", "Nachtcache", drawn],
    [53, "Park and grab", "Park & Grab", icon(CarFront)],
    [54, "Abandoned structure", "Verlassenes Bauwerk", icon(Warehouse)],
    [55, "Short hike (<1 km)", "Kurze Wanderung (<1 km)", text("<1", "km")],
    [56, "Medium hike (1 km–10 km)", "Mittlere Wanderung (1–10 km)", text("1-10", "km")],
    [57, "Long hike (>10 km)", "Lange Wanderung (>10 km)", text(">10", "km")],
    [62, "Seasonal access", "Saisonaler Zugang", icon(CalendarRange)],
    [63, "Recommended for tourists", "Touristenfreundlich", icon(Camera)],
    [66, "Teamwork cache", "Teamwork-Cache", icon(Users)],
    [67, "GeoTour", "GeoTour", icon(Globe), YES_ONLY],
    [69, "Bonus cache", "Bonus-Cache", icon(Gift), YES_ONLY],
    [70, "Power trail", "Power-Trail", icon(Zap), YES_ONLY],
    [71, "Challenge cache", "Challenge-Cache", icon(Trophy), YES_ONLY],
    [72, "Geocaching.com solution checker", "Solution Checker", icon(BadgeCheck), YES_ONLY],
    [45, "Lost and found tour", "Lost & Found Tour", icon(Compass), YES_ONLY],
    [61, "Partnership cache", "Partner-Cache", icon(Handshake), YES_ONLY],
  ],
  equipment: [
    [3, "Climbing gear required", "Kletterausrüstung erforderlich", drawn],
    [4, "Boat required", "Boot erforderlich", icon(Sailboat)],
    [5, "Scuba gear required", "Tauchausrüstung erforderlich", drawn],
    [44, "Flashlight required", "Taschenlampe erforderlich", icon(Flashlight)],
    [48, "UV light required", "UV-Licht erforderlich", text("UV")],
    [49, "May require snowshoes", "Schneeschuhe evtl. nötig", drawn],
    [50, "May require cross country skis", "Langlaufski evtl. nötig", drawn],
    [51, "Special tool required", "Spezialwerkzeug erforderlich", icon(Wrench)],
    [60, "Wireless beacon", "Funkbake / Chirp", icon(Radio)],
    [64, "Tree climbing required", "Baumklettern erforderlich", icon(TreePine)],
  ],
  permissions: [
    [1, "Dogs", "Hunde erlaubt", icon(Dog)],
    [2, "Access/parking fee", "Zugangs- oder Parkgebühr", icon(CircleDollarSign), YES_ONLY],
    [32, "Bicycles", "Fahrräder erlaubt", icon(PersonCycling)],
    [33, "Motorcycles", "Motorräder erlaubt", drawn],
    [34, "Quads", "Quads erlaubt", drawn],
    [35, "Off-road vehicles", "Geländewagen erlaubt", drawn],
    [36, "Snowmobiles", "Schneemobile erlaubt", drawn],
    [37, "Horses", "Pferde erlaubt", drawn],
    [38, "Campfires", "Lagerfeuer erlaubt", icon(Flame)],
    [46, "Trucks/RVs", "Lkw / Wohnmobile erlaubt", icon(Truck)],
    [65, "Yard (private residence)", "Vorgarten (Privatgrundstück)", icon(House)],
  ],
  facilities: [
    [24, "Wheelchair accessible", "Rollstuhlgerecht", icon(PersonWheelchairMobility)],
    [25, "Parking nearby", "Parkplatz in der Nähe", text("P")],
    [26, "Public transportation nearby", "ÖPNV in der Nähe", icon(Bus), YES_ONLY],
    [27, "Drinking water nearby", "Trinkwasser in der Nähe", icon(GlassWater)],
    [28, "Public restrooms nearby", "Öffentliche Toiletten", text("WC")],
    [29, "Telephone nearby", "Telefon in der Nähe", icon(Phone)],
    [30, "Picnic tables nearby", "Picknicktische in der Nähe", drawn],
    [31, "Camping nearby", "Camping in der Nähe", icon(Tent)],
    [41, "Stroller accessible", "Kinderwagentauglich", drawn],
    [58, "Fuel nearby", "Tankstelle in der Nähe", icon(Fuel)],
    [59, "Food nearby", "Essen in der Nähe", icon(Utensils)],
  ],
  hazards: [
    [17, "Poisonous plants", "Giftige Pflanzen", drawn],
    [18, "Dangerous animals", "Gefährliche Tiere", drawn, YES_ONLY],
    [19, "Ticks", "Zecken", icon(Bug), YES_ONLY],
    [20, "Abandoned mine", "Verlassene Mine", icon(Pickaxe), YES_ONLY],
    [21, "Cliff/falling rocks", "Klippen / Steinschlag", drawn, YES_ONLY],
    [22, "Hunting area", "Jagdgebiet", icon(Crosshair), YES_ONLY],
    [23, "Dangerous area", "Gefährliches Gebiet", icon(TriangleExclamationPoint), YES_ONLY],
    [39, "Thorns", "Dornen", drawn, YES_ONLY],
    [42, "Needs maintenance", "Wartung erforderlich", drawn, YES_ONLY],
    [43, "Livestock nearby", "Nutztiere in der Nähe", drawn, YES_ONLY],
  ],
};

export const attributeCatalog: readonly AttributeCatalogEntry[] = attributeCategories.flatMap((category) =>
  rows[category].map(([id, en, de, glyph, hasNo = true]) => ({ id, gpxName: en, de, en, category, hasNo, glyph })),
);

const byId = new Map(attributeCatalog.map((e) => [e.id, e]));

export function findAttribute(id: number): AttributeCatalogEntry | undefined {
  return byId.get(id);
}

/** The attribute's name in the language, or the caller's fallback for an id the catalogue lacks. */
export function attributeName(id: number, fallback: string, lang: string): string {
  const entry = byId.get(id);
  if (!entry) return fallback;
  return lang === "de" ? entry.de : entry.en;
}
