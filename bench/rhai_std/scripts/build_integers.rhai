// Baseline for the sorting scripts: only builds the 100,000 pseudo-random integers they sort.
let seed = 12345;
let a = [];
for i in 0..100000 {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    a.push(seed);
}
a.len()
