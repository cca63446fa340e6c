// The map's one base layer of tiles, and whether its tiles currently fail to load.
import { useEffect, useState, type RefObject } from "react";
import L from "leaflet";
import { baseLayer as layerDef, tileTemplate, type BaseLayerId } from "./tiles";

/**
 * Puts the chosen base layer on the map (undefined `tileServer`: not yet known, no layer) and answers
 * whether its last tile failed (no network, a blocked server), until a tile loads again.
 */
export function useBaseLayer(mapRef: RefObject<L.Map | null>, baseLayer: BaseLayerId, mapVersion: number, tileServer: string | null | undefined): boolean {
  const [failing, setFailing] = useState(false);
  useEffect(() => {
    const map = mapRef.current;
    if (!map || tileServer === undefined) return;
    const def = layerDef(baseLayer);
    const layer = L.tileLayer(tileTemplate(def, tileServer), { maxZoom: def.maxZoom, attribution: def.attribution, subdomains: def.subdomains });
    layer.on("tileerror", () => setFailing(true));
    layer.on("tileload", () => setFailing(false));
    layer.addTo(map);
    return () => {
      layer.remove();
      setFailing(false);
    };
  }, [mapRef, baseLayer, mapVersion, tileServer]);
  return failing;
}
