// Sorts 100,000 pseudo-random integers with a closure comparator (about 1.6 million script calls).
let seed = 12345;
let a = [];
for i in 0..100000 {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    a.push(seed);
}
a.sort(|x, y| y - x);
if a[0] < a[99999] { throw "not sorted"; }
a.len()
