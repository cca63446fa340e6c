let m = #{};
for i in 0..20000 { m["k" + i] = i; }
let total = 0;
for i in 0..20000 { total += m["k" + i]; }
let o = #{count: 0, step: 3};
for i in 0..50000 { o.count += o.step; }
total + o.count + m.len()
