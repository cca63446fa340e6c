// String functions in a loop: sub_string, index_of, replace, trim, pad, split_rev and to_lower over
// 20,000 short texts with non-ASCII letters.
let total = 0;
for i in 0..20000 {
    let s = `  Größe ${i}: Überraschung  `;
    s.trim();
    let name = s.sub_string(0, s.index_of(':'));
    name.replace("ö", "oe");
    name.pad(16, '.');
    let parts = s.split_rev(" ", 2);
    total += name.len() + parts[0].to_lower().len();
}
total
