// Measurements in the page of what a user must be able to read. Each check is the body of a page function that
// answers the list of what is cut (empty when all is well); `minWidth` limits it to windows at least that wide.

// Shared page helpers, put in front of every check.
const HELPERS = `
  const all = (css) => [...document.querySelectorAll(css)];
  const name = (el) => el.id || el.getAttribute('aria-label') || el.textContent.trim().slice(0, 40) || el.className;
  const cutText = (el) => el.scrollWidth > el.clientWidth + 1;
  const outsideWindow = (el) => { const r = el.getBoundingClientRect(); return r.width > 0 && (r.left < 0 || r.right > window.innerWidth + 0.5); };
  /** Whether a select is narrower than it would be at its own width (its longest choice beside the arrow). */
  const selectClipped = (sel) => {
    const probe = sel.cloneNode(true);
    probe.style.cssText = 'width: auto !important; max-width: none !important; min-width: 0 !important; flex: none !important; position: absolute; visibility: hidden';
    sel.parentElement.appendChild(probe);
    const needed = probe.offsetWidth;
    probe.remove();
    return sel.offsetWidth + 1 < needed;
  };
  /** The ISO dates in the text below root that a line break splits. */
  const splitDates = (root) => {
    const found = [];
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      for (const m of node.data.matchAll(/\\d{4}-\\d{2}-\\d{2}/g)) {
        const range = document.createRange();
        range.setStart(node, m.index);
        range.setEnd(node, m.index + m[0].length);
        const tops = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
        if (tops.size > 1) found.push(m[0]);
      }
    }
    return found;
  };
  /** A view root that scrolls sideways as a whole. */
  const scrollsSideways = (el) => (el && el.scrollWidth > el.clientWidth + 1 ? [el.id || el.className] : []);
`;

export const checks = {
  table: [
    ["every column header shows its whole label", `return all('.cache-table th .th-label').filter(cutText).map(name)`],
    ["the toolbar's controls stay whole and inside the window", `return all('.toolbar button, .toolbar select, .toolbar .result-count').filter((el) => cutText(el) || outsideWindow(el)).map(name)`],
    [
      "the search box shows its whole placeholder with the shortcut hint",
      `const input = document.getElementById('cache-search-input');
       const cs = getComputedStyle(input);
       const ctx = document.createElement('canvas').getContext('2d');
       ctx.font = cs.font;
       const room = input.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
       return ctx.measureText(input.placeholder).width > room ? [input.placeholder] : []`,
    ],
    ["the caches tab does not scroll sideways", `return [...scrollsSideways(document.querySelector('.cache-workspace')), ...scrollsSideways(document.scrollingElement)]`],
  ],
  rules: [
    ["the rule editor's choices are as wide as their longest entry", `return all('#filter-dialog .desc-rule-row select, #filter-dialog .rule-group-comb-select').filter(selectClipped).map((s) => s.options[s.selectedIndex].text)`],
  ],
  topBar: [
    ["every top-bar button stays inside the window", `return all('.top-bar button').filter((b) => outsideWindow(b) || b.getBoundingClientRect().width === 0).map(name)`],
    ["a tab without its label keeps it as a tooltip", `return all('.tab-strip button').filter((b) => !b.title && !b.getAttribute('aria-label')).map(name)`],
  ],
  stats: [
    ["the statistics tab does not scroll sideways", `return scrollsSideways(document.getElementById('stats-tab'))`],
    ["no card of the statistics runs out of its box", `return all('#stats-tab .stats-card').filter(cutText).map((c) => c.dataset.testid || name(c))`],
    ["no table of the statistics needs its own scrolling", `return all('#stats-tab .stats-table-scroll').filter(cutText).map((w) => w.closest('.stats-card').dataset.testid)`, 1100],
    ["the difficulty and terrain bars keep a readable length", `return all('#stats-tab .stats-bar-track').filter((t) => t.offsetWidth < 60).map((t) => t.closest('.stats-card').querySelector('h3').textContent)`],
    ["the bar figures stay on one line", `return all('#stats-tab .stats-bar-value').filter((v) => v.getClientRects().length > 1 || v.offsetHeight > 20).map((v) => v.textContent)`],
    [
      "the calendar shows day 31 and its sums inside its card",
      `const card = document.querySelector('[data-testid=stats-calendar]');
       const box = card.getBoundingClientRect();
       const last = [...card.querySelectorAll('.stats-calendar thead th')].slice(-2);
       return [...last, ...card.querySelectorAll('.stats-sum')].filter((el) => { const r = el.getBoundingClientRect(); return r.right > box.right || cutText(el); }).map((el) => el.textContent)`,
    ],
    [
      "each milestone shows its whole type badge beside its code",
      `return all('#stats-tab .stats-milestone').filter((m) => {
         const badge = m.querySelector('.type-badge'), code = m.querySelector('.stats-ms-code');
         return cutText(badge) || badge.getBoundingClientRect().right > code.getBoundingClientRect().left;
       }).map(name)`,
    ],
    ["no date breaks at its hyphens", `return splitDates(document.getElementById('stats-tab'))`],
  ],
  macros: [
    ["the macro editor keeps a usable width", `const w = document.querySelector('.macro-main').offsetWidth; return w < 380 ? ['editor ' + w + ' px'] : []`],
    ["the find and replace fields keep a usable width", `return all('#macro-find-input, #macro-replace-input').filter((i) => i.offsetWidth < 100).map((i) => i.id + ' ' + i.offsetWidth + ' px')`],
    ["the macro panels' buttons stay whole and inside the window", `return all('.macro-list-footer button, .macro-toolbar button, .macro-find-bar button').filter((b) => cutText(b) || outsideWindow(b)).map(name)`],
    ["the console's status stays on one line", `return all('.macro-status-pill').filter((p) => p.getClientRects().length > 1 || p.offsetHeight > 20).map((p) => p.textContent)`],
    ["the macros tab does not scroll sideways", `return scrollsSideways(document.getElementById('macro-workspace'))`],
  ],
};

/** Runs the checks of one view and answers "check: what is cut" for each failing one. */
export async function measure(s, view, width) {
  const faults = [];
  for (const [title, body, minWidth = 0] of checks[view]) {
    if (width < minWidth) continue;
    const cut = await s.exec(`${HELPERS}\n${body}`);
    if (cut.length > 0) faults.push(`${title}: ${JSON.stringify(cut)}`);
  }
  return faults;
}
