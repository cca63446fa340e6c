// Builds a map of 50,000 entries, then reads keys and values, filters, merges and writes JSON.
let m = #{};
for i in 0..50000 {
    m[`GC${i}`] = #{found: i % 3 == 0, terrain: i % 5 + 1};
}
let keys = m.keys();
let values = m.values();
let found = m.filter(|k, v| v.found);
let extra = #{};
for i in 0..1000 { extra[`GC${i * 100}`] = (); }
m.fill_with(extra);
m.mixin(#{GC1: 1});
let json = found.to_json();
let back = parse_json(json);
if back.len() != found.len() { throw "round trip"; }
keys.len() + values.len() + json.len()
