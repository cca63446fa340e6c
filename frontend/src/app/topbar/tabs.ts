export type TabId = "caches" | "map" | "databases" | "geocaching" | "macros" | "stats";
