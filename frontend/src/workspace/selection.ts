// The table's multi-selection: toggles, shift ranges from an anchor, and the
// select-all box over the current rows. Checked codes keep insertion order.

export interface RowIndex {
  positionOf(code: string): number | undefined;
  codeAt(position: number): string;
  readonly length: number;
}

/** Positions of the row codes, built on first use (the codes may come from a function that makes them then). */
export function rowIndex(codes: readonly string[] | (() => readonly string[]), length = typeof codes === "function" ? 0 : codes.length): RowIndex {
  let list: readonly string[] | null = typeof codes === "function" ? null : codes;
  let positions: Map<string, number> | null = null;
  const all = () => (list ??= (codes as () => readonly string[])());
  return {
    positionOf(code) {
      positions ??= new Map(all().map((c, i) => [c, i]));
      return positions.get(code);
    },
    codeAt: (i) => all()[i],
    length,
  };
}

export function toggleChecked(checked: readonly string[], code: string): string[] {
  return checked.includes(code) ? checked.filter((c) => c !== code) : [...checked, code];
}

function addAll(checked: readonly string[], codes: Iterable<string>): string[] {
  const present = new Set(checked);
  const out = [...checked];
  for (const c of codes) {
    if (!present.has(c)) {
      present.add(c);
      out.push(c);
    }
  }
  return out;
}

/**
 * Shift range from the anchor to the code, both included; nothing is unchecked.
 * When either is not among the rows only the code is checked and becomes the anchor.
 */
export function rangeCheck(checked: readonly string[], rows: RowIndex, anchor: string | null, code: string): { checked: string[]; anchor: string } {
  const from = anchor === null ? undefined : rows.positionOf(anchor);
  const to = rows.positionOf(code);
  if (from === undefined || to === undefined) return { checked: addAll(checked, [code]), anchor: code };
  const range: string[] = [];
  for (let i = Math.min(from, to); i <= Math.max(from, to); i++) range.push(rows.codeAt(i));
  return { checked: addAll(checked, range), anchor: anchor! };
}

export type SelectAllState = "none" | "some" | "all";

export function selectAllState(rowCodes: readonly string[], checkedSet: ReadonlySet<string>): SelectAllState {
  if (rowCodes.length === 0 || checkedSet.size === 0) return "none";
  let n = 0;
  for (const c of rowCodes) if (checkedSet.has(c)) n++;
  if (n === 0) return "none";
  return n === rowCodes.length ? "all" : "some";
}

/** The select-all box: all rows checked removes them, else adds them; codes outside the rows stay. */
export function toggleAllRows(checked: readonly string[], rowCodes: readonly string[], state: SelectAllState): string[] {
  if (state === "all") {
    const rows = new Set(rowCodes);
    return checked.filter((c) => !rows.has(c));
  }
  return addAll(checked, rowCodes);
}
