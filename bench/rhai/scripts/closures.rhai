let base = 10;
let add = |x| x + base;
let total = 0;
for i in 0..100000 { total += add.call(i); }
fn make() { let count = 0; || { count += 1; count } }
let c = make();
for i in 0..100000 { c.call(); }
let fs = [];
for i in 0..1000 { let j = i; fs += |x| x * j; }
for f in fs { total += f.call(2); }
total + c.call()
