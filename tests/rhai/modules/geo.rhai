// A module for the import tests.
import "modules/util" as util;
export const RADIUS = 6371;
let hidden = 42;
let shown = 5;
export shown as visible;
export let counter = 1;

fn area(r) { r * r * 3 }
fn uses_hidden() { hidden }
fn calls_private() { helper() + 1 }
private fn helper() { 10 }
fn int.half() { this / 2 }
fn fails() { throw "from geo"; }
print("geo loaded");
