// Sorts 100,000 pseudo-random integers with sort(), then checks the order.
let seed = 12345;
let a = [];
for i in 0..100000 {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    a.push(seed);
}
a.sort();
if a[0] > a[99999] { throw "not sorted"; }
a.len()
