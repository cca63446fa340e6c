// Everything that can move or resize the browser's chrome in the window: the
// chrome's own size, the size of anything laid out above it (a sibling before
// it or before one of its ancestors), an element added or removed above it,
// the window's size and the screen's pixel ratio (a zoom changes both).

/** Calls `onChange` after every such change until the answer is called. */
export function watchPlacement(element: Element | null, onChange: () => void): () => void {
  const stops = [watchWindow(onChange), watchPixelRatio(onChange)];
  if (element) stops.push(watchLayoutAbove(element, onChange));
  return () => stops.forEach((stop) => stop());
}

function watchWindow(onChange: () => void): () => void {
  const changed = () => onChange();
  window.addEventListener("resize", changed);
  window.visualViewport?.addEventListener("resize", changed);
  return () => {
    window.removeEventListener("resize", changed);
    window.visualViewport?.removeEventListener("resize", changed);
  };
}

/** A query on the current ratio stops matching when the ratio changes; then it is asked anew. */
function watchPixelRatio(onChange: () => void): () => void {
  if (typeof window.matchMedia !== "function") return () => undefined;
  let query: MediaQueryList | null = null;
  const follow = () => {
    query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener?.("change", changed);
  };
  const changed = () => {
    query?.removeEventListener?.("change", changed);
    follow();
    onChange();
  };
  follow();
  return () => query?.removeEventListener?.("change", changed);
}

function ancestorsOf(element: Element): Element[] {
  const chain: Element[] = [];
  for (let node = element.parentElement; node; node = node.parentElement) chain.push(node);
  return chain;
}

/** The element and every element laid out before it or before one of its ancestors. */
function layoutAbove(element: Element): Element[] {
  const found = [element];
  for (const node of [element, ...ancestorsOf(element)]) {
    for (let s = node.previousElementSibling; s; s = s.previousElementSibling) found.push(s);
  }
  return found;
}

function watchLayoutAbove(element: Element, onChange: () => void): () => void {
  const sizes = typeof ResizeObserver === "function" ? new ResizeObserver(() => onChange()) : null;
  const observeSizes = () => {
    if (!sizes) return;
    sizes.disconnect();
    layoutAbove(element).forEach((e) => sizes.observe(e));
  };
  const children = new MutationObserver(() => {
    observeSizes();
    onChange();
  });
  ancestorsOf(element).forEach((a) => children.observe(a, { childList: true }));
  observeSizes();
  return () => {
    sizes?.disconnect();
    children.disconnect();
  };
}
