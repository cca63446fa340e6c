// Colours of the fake pages that the flows look for on the X display (x_display.mjs): a page of one colour
// shows where its tab lies, a link drawn as a block of another colour is found and clicked there.

/** The geocaching start page's colour. */
export const startPageColour = [0x2e, 0x8b, 0x57];

/** The colour of the links the flows click. */
export const linkColour = [0x28, 0x5a, 0xc8];

/** A style that paints the whole page in `colour` ([r, g, b]). */
export const solidBackground = ([r, g, b]) =>
  `<style>html, body { margin: 0; height: 100%; background: rgb(${r}, ${g}, ${b}); }</style>`;

/** A link to `href` drawn as a block of the link colour. */
export const colouredLink = (id, href) =>
  `<a id="${id}" href="${href}" style="position:absolute;left:120px;top:80px;width:200px;height:90px;` +
  `background:rgb(${linkColour.join(",")})"></a>`;
