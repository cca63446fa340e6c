export const RADIUS = 15;
fn twice(x) { x * 2 }
