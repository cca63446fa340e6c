// The one rule of whether a cache has a position: the map draws it, statistics
// place it, the hygiene analysis and the table filter call it missing otherwise.

/** Finite on both axes and not (almost exactly) the zero point, which importers write for "no coordinates". */
export function hasMapCoords(point: { lat: number; lon: number }): boolean {
  const { lat, lon } = point;
  if (!Number.isFinite(lat) || !Number.isFinite(lon)) return false;
  return !(Math.abs(lat) <= 1e-6 && Math.abs(lon) <= 1e-6);
}
