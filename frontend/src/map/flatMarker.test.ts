import { describe, expect, it, onTestFinished, vi } from "vitest";
import L from "leaflet";
import { flatMarker } from "./flatMarker";
import { mapPerTest } from "./testing/leafletJsdom";

describe("a flat marker", () => {
  const mapNow = mapPerTest((container) => L.map(container).setView([50, 8], 12, { animate: false }));

  const icon = () => L.divIcon({ html: "7", iconSize: [30, 30] });

  it("sits where Leaflet's marker sits, stacked as it is, after pans and zooms too, without a 3D transform", () => {
    // jsdom has no 3D transforms, so Leaflet would place its own markers by left and top as well.
    const browser = L.Browser as { any3d: boolean };
    const any3d = browser.any3d;
    browser.any3d = true;
    onTestFinished(() => void (browser.any3d = any3d));
    const map = mapNow();
    const at: L.LatLngExpression = [50.01, 8.02];
    const theirs = L.marker(at, { icon: icon(), zIndexOffset: 500 }).addTo(map);
    const ours = flatMarker(at, { icon: icon(), zIndexOffset: 500 }).addTo(map);
    const place = (m: L.Marker) => {
      const el = m.getElement()!;
      return { pos: L.DomUtil.getPosition(el), z: el.style.zIndex };
    };
    for (const step of [() => undefined, () => map.panBy([130, -40], { animate: false }), () => map.setZoom(15, { animate: false }), () => ours.setLatLng([49.99, 7.97]) && theirs.setLatLng([49.99, 7.97])]) {
      step();
      expect(place(ours)).toEqual(place(theirs));
      const el = ours.getElement()!;
      const pos = L.DomUtil.getPosition(el);
      expect([el.style.left, el.style.top]).toEqual([`${pos.x}px`, `${pos.y}px`]);
      expect(el.style.transform).toBe("");
      expect(el.classList.contains("flat-marker")).toBe(true);
    }
    // Leaflet's own marker does use the 3D translate that this one avoids.
    expect(theirs.getElement()!.style.transform).toContain("translate3d");
  });

  it("keeps its events and tooltip, and goes with its group", () => {
    const map = mapNow();
    const group = L.layerGroup().addTo(map);
    const clicked = vi.fn();
    const m = flatMarker([50, 8], { icon: icon() }).bindTooltip("Sieben").on("click", clicked).addTo(group);
    m.getElement()!.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    expect(clicked).toHaveBeenCalledTimes(1);
    m.openTooltip();
    expect(document.querySelector(".leaflet-tooltip")?.textContent).toBe("Sieben");
    group.clearLayers();
    expect(map.getContainer().querySelector(".flat-marker")).toBeNull();
  });
});
