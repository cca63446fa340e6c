fn fib(n) { if n < 2 { n } else { fib(n - 1) + fib(n - 2) } }
let a = [3, 1, 2]; a.sort(); let m = #{x: 1, "y": a};
let s = `v=${m.x} ${a.len()}`; let f = |x| x * 2;
try { throw 42 } catch (e) { s += e.to_string() }
switch fib(7) { 13 => s += "ok", _ => () }
for (i, n) in a { s.pad(20, '.'); } s.sub_string(1, 3) + f.call(21).to_string()
