// Filter and selection steering: the filter action of the run's answer and the run's own code lists.

// case: a run that steers nothing reports no filter action
print(cache_count()); // expect: 8
// expect result: filterAction null

// case: presets are listed in stored order and matched by name without ASCII case, the first one winning
print(list_filter_presets()); // expect: ["Nacht", "Nacht", "Ärger"]
print(apply_filter_preset("  nACHT ")); // expect: true
print(apply_filter_preset("ärger")); // expect: false
print(apply_filter_preset("   ")); // expect: false
// expect result: filterAction {"presetId":"p1","clearFilter":false}

// case: set_filter renames the keys, the later of two keys for one filter key winning
set_filter(#{name: "a", name_query: "b", nameQuery: "c", min_terrain: 2, user_flag: true, foundMonthDay: "01-02"});
// expect result: filterAction {"customFilter":{"foundMonthDay":"01-02","minTerrain":2,"nameQuery":"b","user_flag":true},"clearFilter":false}

// case: nested values get their snake_case keys renamed
set_filter(#{attributes: [#{attribute_id: 6, inc: true}], map_area: #{kind: "circle", radius_km: 2.5}, log_rule_groups: [#{rules: [#{log_type: "Found it"}]}]});
// expect result: filterAction {"customFilter":{"attributes":[{"attributeId":6,"inc":true}],"logRuleGroups":[{"rules":[{"logType":"Found it"}]}],"mapArea":{"kind":"circle","radiusKm":2.5}},"clearFilter":false}

// case: search and description keys, values without a JSON form
set_search("vorher");
set_filter(#{search: 5, description: "  ", x: 0.0 / 0.0, y: 'c'});
// expect result: filterAction {"customFilter":{"x":null,"y":null},"searchText":"vorher","clearFilter":false}

// case: search () clears the quick search; description becomes one rule
set_filter(#{search: (), description: " Brücke "});
// expect result: filterAction {"customFilter":{"descriptionRules":[{"field":"both","operator":"contains","term":" Brücke ","combinator":"and"}]},"searchText":"","clearFilter":false}

// case: set_filter and apply_filter_preset replace each other
set_filter(#{});
apply_filter_preset("Nacht");
// expect result: filterAction {"presetId":"p1","clearFilter":false}

// case: a preset after a custom filter replaces it, a custom filter after a preset too
apply_filter_preset("Nacht");
set_filter(#{});
// expect result: filterAction {"customFilter":{},"clearFilter":false}

// case: set_filter_codes resolves, drops and deduplicates, and replaces the run's list
print(set_filter_codes(["gc100", "GC100", "  ", get_cache("GC200"), "GC999", 7])); // expect: 1
print(filtered_count()); // expect: 1
print(filtered_caches().map(|c| c.gc_code)); // expect: ["GC100"]
set_filter(#{name: "x"});
// expect result: filterAction {"customFilter":{"nameQuery":"x"},"clearFilter":false,"filterGcCodes":["GC100"]}
// options: filtered=GC200,GC300

// case: an empty code list empties the filter
print(set_filter_codes([])); // expect: 0
print(filtered_count()); // expect: 0
// expect result: filterAction {"clearFilter":false,"filterGcCodes":[]}
// options: filtered=GC200

// case: a preset drops earlier filter codes from the action but not from the run's list
set_filter_codes(["GC300"]);
apply_filter_preset("nacht");
print(filtered_count()); // expect: 1
// expect result: filterAction {"presetId":"p1","clearFilter":false}

// case: clear_filter fills the run's list with every code; a later search stays
clear_filter();
print(filtered_count() == cache_count()); // expect: true
set_search("neu");
// expect result: filterAction {"searchText":"neu","clearFilter":true}

// case: the selection functions are independent of the filter; the selected maps match without ASCII case
print(set_selection(["gc1", "Gc1", "gc5"])); // expect: 2
print(selected_caches().map(|c| c.gc_code)); // expect: ["GC1", "Gc5", "gc1"]
clear_filter();
// expect result: filterAction {"searchText":"","clearFilter":true,"selectionCodes":["gc1","Gc5"]}

// case: clear_selection empties the selection
clear_selection();
print(selected_count()); // expect: 0
// expect result: filterAction {"clearFilter":false,"selectionCodes":[]}
// options: selected=GC100

// case: a failed run reports no filter action
set_search("x");
throw "weg";
// expect error: Runtime error: weg (line @-1, position 1)
// expect result: filterAction null
