// The layers under the text area, kept line by line: a keystroke changes one
// line, so only the elements of the lines whose runs changed are rebuilt.
// Each line is a block of its own: the engine then lays out only the changed
// line, where one block of thousands of inline runs is laid out whole on every
// change. An empty line keeps its height by the style (min-height), so a final
// empty line needs no extra line feed. Text stays text, never markup.
import type { LayerSegment } from "./highlightRhai";

export interface LayerLine {
  /** Equal keys mean equal content: the runs' classes and texts. */
  key: string;
  runs: LayerSegment[];
}

/** Splits runs at line feeds (which are dropped: every line is its own block). */
export function splitIntoLines(segments: readonly LayerSegment[]): LayerLine[] {
  const lines: LayerLine[] = [];
  let runs: LayerSegment[] = [];
  let key = "";
  const push = (text: string, cls: string | null) => {
    runs.push({ text, cls });
    key += `${cls ?? ""}\u0001${text}\u0002`;
  };
  for (const s of segments) {
    let from = 0;
    for (let nl = s.text.indexOf("\n"); nl !== -1; nl = s.text.indexOf("\n", from)) {
      if (nl > from) push(s.text.slice(from, nl), s.cls);
      lines.push({ key, runs });
      runs = [];
      key = "";
      from = nl + 1;
    }
    if (from < s.text.length) push(s.text.slice(from), s.cls);
  }
  lines.push({ key, runs });
  return lines;
}

interface LayerState {
  keys: string[];
  nodes: HTMLElement[];
}

const states = new WeakMap<HTMLElement, LayerState>();

function lineNode(doc: Document, line: LayerLine, tag: string): HTMLElement {
  const el = doc.createElement("div");
  for (const run of line.runs) {
    if (run.cls) {
      const mark = doc.createElement(tag);
      mark.className = run.cls;
      mark.textContent = run.text;
      el.appendChild(mark);
    } else {
      el.appendChild(doc.createTextNode(run.text));
    }
  }
  return el;
}

/** Brings the layer to the given lines, touching only the changed middle. */
export function updateLayer(layer: HTMLElement, lines: readonly LayerLine[], tag = "span"): void {
  const doc = layer.ownerDocument;
  let state = states.get(layer);
  if (!state || (state.nodes.length > 0 && state.nodes[0].parentNode !== layer)) {
    layer.replaceChildren();
    state = { keys: [], nodes: [] };
    states.set(layer, state);
  }
  const old = state.keys;
  let start = 0;
  while (start < old.length && start < lines.length && old[start] === lines[start].key) start++;
  let endOld = old.length;
  let endNew = lines.length;
  while (endOld > start && endNew > start && old[endOld - 1] === lines[endNew - 1].key) {
    endOld--;
    endNew--;
  }
  for (let i = start; i < endOld; i++) state.nodes[i].remove();
  const before = endOld < state.nodes.length ? state.nodes[endOld] : null;
  const fresh: HTMLElement[] = [];
  const frag = doc.createDocumentFragment();
  for (let i = start; i < endNew; i++) {
    const node = lineNode(doc, lines[i], tag);
    fresh.push(node);
    frag.appendChild(node);
  }
  layer.insertBefore(frag, before);
  state.nodes.splice(start, endOld - start, ...fresh);
  state.keys = lines.map((l) => l.key);
}
