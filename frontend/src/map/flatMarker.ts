// A marker placed by left and top instead of Leaflet's 3D translate. A 3D
// transform gives every marker its own compositing layer in the web view; with
// a few dozen cluster bubbles or stack badges replaced on every zoom step, the
// first removal after the step then waited some 15 ms for the compositor.
// Without them the markers paint into their pane's layer, and the pane still
// moves as one during pans.
import L from "leaflet";

interface MarkerInternals {
  _icon?: (HTMLElement & { _leaflet_pos?: L.Point }) | null;
  _zIndex: number;
  _resetZIndex(): void;
  _initIcon(): void;
  options: L.MarkerOptions;
}

const FlatMarkerClass = L.Marker.extend({
  _initIcon(this: MarkerInternals) {
    (L.Marker.prototype as unknown as MarkerInternals)._initIcon.call(this);
    // The zoom animation glides it by a transition on left and top (map.css).
    this._icon?.classList.add("flat-marker");
  },
  _setPos(this: MarkerInternals, pos: L.Point) {
    if (this._icon) {
      // What Leaflet's own positioning keeps, for its code that reads a marker's place back.
      this._icon._leaflet_pos = pos;
      this._icon.style.left = `${pos.x}px`;
      this._icon.style.top = `${pos.y}px`;
    }
    this._zIndex = pos.y + (this.options.zIndexOffset ?? 0);
    this._resetZIndex();
  },
}) as unknown as new (latlng: L.LatLngExpression, options?: L.MarkerOptions) => L.Marker;

/** `L.marker` for markers that come and go by the dozen. */
export function flatMarker(latlng: L.LatLngExpression, options?: L.MarkerOptions): L.Marker {
  return new FlatMarkerClass(latlng, options);
}
