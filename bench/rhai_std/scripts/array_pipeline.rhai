// Array functions with closures over 100,000 integers: map, filter, reduce, some, all, find, dedup, order.
let a = [];
for i in 0..100000 { a.push(i % 1000); }
let squares = a.map(|x| x * x);
let even = squares.filter(|x| x % 2 == 0);
let sum = even.reduce(|s, x| s + x, 0);
let any_big = a.some(|x| x > 998);
let all_small = a.all(|x| x < 1000);
let first = a.find(|x| x == 999);
let sorted = a.order();
sorted.dedup();
if !any_big || !all_small || first != 999 || sorted.len() != 1000 { throw "wrong"; }
sum
