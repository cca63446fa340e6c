// A module that modules/geo imports.
export const FACTOR = 3;
fn triple(x) { x * 3 }
