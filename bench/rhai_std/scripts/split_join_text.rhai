// Builds a 20,000-line CSV text, splits it into lines and fields, changes one field per line and joins
// everything back (the library has no join: fields with reduce, lines with += in place, which stays
// linear where `acc + line` in a reduce would copy the growing text every time).
let text = "";
for i in 0..20000 {
    text += `GC${i},Cache number ${i},${i % 5 + 1}.${i % 2 * 5},N 52 ${i % 60}.${i % 1000}` + "\n";
}
let lines = text.split("\n");
let rows = lines.map(|line| {
    let fields = line.split(",");
    if fields.len() > 1 { fields[1] = fields[1].to_upper(); }
    fields.reduce(|acc, f, i| if i == 0 { f } else { acc + ";" + f }, "")
});
let joined = "";
for r in rows {
    joined += r;
    joined += "\n";
}
if joined.index_of("CACHE NUMBER 19999") < 0 { throw "missing"; }
joined.len()
