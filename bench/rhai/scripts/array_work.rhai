let a = [];
for i in 0..100000 { a += i; }
let sum = 0;
for x in a { sum += x; }
for i in 0..a.len() { a[i] = a[i] * 2; }
let n = a.len();
let back = 0;
for i in 1..=1000 { back += a[-i]; }
sum + back + n
