/**
 * The dialogs on screen, oldest first. Only the newest one answers Escape and
 * keeps the focus: a dialog opened from within another (the macro popup over
 * an editor) must not close or trap both.
 */
const stack: HTMLElement[] = [];

export function pushDialog(card: HTMLElement) {
  stack.push(card);
}

export function removeDialog(card: HTMLElement) {
  const at = stack.lastIndexOf(card);
  if (at >= 0) stack.splice(at, 1);
}

export function isTopDialog(card: HTMLElement) {
  return stack[stack.length - 1] === card;
}

export function insideAnyDialog(node: Node | null) {
  return node !== null && stack.some((card) => card.contains(node));
}
