let s = "";
for i in 0..100000 {
    s += "x";
    if i % 1000 == 0 { s += `[${i}]`; }
}
let t = "";
for i in 0..20000 { t = t + i; if t.len() > 100 { t = ""; } }
s.len()
