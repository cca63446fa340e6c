// Popup forms and the small dialogs: the request sent, the answer turned into script values.

// case: an empty form map gives the defaults; OK gives an empty values map
let r = show_form(#{});
// expect request: {"title":"Makro","description":null,"width":null,"fields":[],"buttons":[{"id":"cancel","label":"Abbrechen","variant":"secondary","cancel":true},{"id":"ok","label":"OK","variant":"primary","cancel":false}],"dryRun":false}
// answer: {"cancelled": false, "button": "ok"}
print(r); // expect: #{"button": "ok", "cancelled": false, "ok": true, "values": #{}}

// case: title, description and message, width clamping
show_form(#{ title: "   ", description: "", message: "m", width: 200 });
// expect request: {"title":"Makro","description":null,"width":320,"fields":[],"buttons":[{"id":"cancel","label":"Abbrechen","variant":"secondary","cancel":true},{"id":"ok","label":"OK","variant":"primary","cancel":false}],"dryRun":false}
show_form(#{ title: " Wort ", message: "Nachricht", width: 5000 });
// expect request: {"title":" Wort ","description":"Nachricht","width":920,"fields":[],"buttons":[{"id":"cancel","label":"Abbrechen","variant":"secondary","cancel":true},{"id":"ok","label":"OK","variant":"primary","cancel":false}],"dryRun":false}
show_form(#{ width: "600,5" });
// expect request: {"title":"Makro","description":null,"width":600,"fields":[],"buttons":[{"id":"cancel","label":"Abbrechen","variant":"secondary","cancel":true},{"id":"ok","label":"OK","variant":"primary","cancel":false}],"dryRun":false}
show_form(#{ width: "600px" });
// expect request: {"title":"Makro","description":null,"width":null,"fields":[],"buttons":[{"id":"cancel","label":"Abbrechen","variant":"secondary","cancel":true},{"id":"ok","label":"OK","variant":"primary","cancel":false}],"dryRun":false}
show_form(#{ width: true });
// expect request: {"title":"Makro","description":null,"width":null,"fields":[],"buttons":[{"id":"cancel","label":"Abbrechen","variant":"secondary","cancel":true},{"id":"ok","label":"OK","variant":"primary","cancel":false}],"dryRun":false}

// case: fields that are not an array
show_form(#{ fields: () });
// expect error: Runtime error: show_form: 'fields' muss ein Array sein. (line @-1, position 1)

// case: a field that is not a map names its number
show_form(#{ fields: [#{}, 5] });
// expect error: Runtime error: show_form: Feld #2 muss eine Map (#{ ... }) sein. (line @-1, position 1)

// case: buttons that are not an array, after good fields
show_form(#{ fields: [], buttons: "ok" });
// expect error: Runtime error: show_form: 'buttons' muss ein Array sein. (line @-1, position 1)

// case: field defaults, types, options, values and readers
show_form(#{ fields: [
    #{},
    #{ type: " Number ", id: "n", min: "1,5", max: 1.0 / 0.0, step: 2, required: "Ja" },
    #{ type: "", name: "leer", text: "Text", hint: "  ", required: 1.0 },
    #{ type: "select", id: "s", options: ["a", "b"] },
    #{ type: "radio", id: "r", options: [#{ value: "x" }, (), 7], description: "Hilfe", placeholder: " " },
    #{ type: "checkbox", id: "c", label: (), default: 3 }
] });
// expect request: {"title":"Makro","description":null,"width":null,"fields":[{"type":"text","id":"field_1","label":"","description":null,"placeholder":null,"value":"","options":[],"min":null,"max":null,"step":null,"required":false},{"type":"number","id":"n","label":"","description":null,"placeholder":null,"value":"","options":[],"min":1.5,"max":null,"step":2.0,"required":true},{"type":"","id":"leer","label":"Text","description":null,"placeholder":null,"value":"","options":[],"min":null,"max":null,"step":null,"required":false},{"type":"select","id":"s","label":"","description":null,"placeholder":null,"value":"a","options":[{"value":"a","label":"a"},{"value":"b","label":"b"}],"min":null,"max":null,"step":null,"required":false},{"type":"radio","id":"r","label":"","description":"Hilfe","placeholder":null,"value":"x","options":[{"value":"x","label":"x"},{"value":"7","label":"7"}],"min":null,"max":null,"step":null,"required":false},{"type":"checkbox","id":"c","label":"","description":null,"placeholder":null,"value":3,"options":[],"min":null,"max":null,"step":null,"required":false}],"buttons":[{"id":"cancel","label":"Abbrechen","variant":"secondary","cancel":true},{"id":"ok","label":"OK","variant":"primary","cancel":false}],"dryRun":false}

// case: a checkbox without value starts unchecked; the third field gets number 3
show_form(#{ fields: [#{ type: "info", label: "i" }, #{ type: "divider" }, #{ type: "checkbox" }] });
// expect request: {"title":"Makro","description":null,"width":null,"fields":[{"type":"info","id":"field_1","label":"i","description":null,"placeholder":null,"value":"","options":[],"min":null,"max":null,"step":null,"required":false},{"type":"divider","id":"field_2","label":"","description":null,"placeholder":null,"value":"","options":[],"min":null,"max":null,"step":null,"required":false},{"type":"checkbox","id":"field_3","label":"","description":null,"placeholder":null,"value":false,"options":[],"min":null,"max":null,"step":null,"required":false}],"buttons":[{"id":"cancel","label":"Abbrechen","variant":"secondary","cancel":true},{"id":"ok","label":"OK","variant":"primary","cancel":false}],"dryRun":false}

// case: buttons from strings and maps
show_form(#{ buttons: ["Weiter", "Zurück", (), "Ärger"] });
// answer: [true, "cancel"]
// expect request: {"title":"Makro","description":null,"width":null,"fields":[],"buttons":[{"id":"weiter","label":"Weiter","variant":"primary","cancel":false},{"id":"zurück","label":"Zurück","variant":"secondary","cancel":false},{"id":"Ärger","label":"Ärger","variant":"secondary","cancel":false}],"dryRun":false}
let r = show_form(#{ buttons: [#{ id: "Cancel" }, "Cancel", #{ danger: true }, #{ primary: "yes", variant: "Big " }, #{ cancel: 1, label: () }] });
// expect request: {"title":"Makro","description":null,"width":null,"fields":[],"buttons":[{"id":"Cancel","label":"Cancel","variant":"secondary","cancel":true},{"id":"cancel","label":"Cancel","variant":"secondary","cancel":false},{"id":"btn_3","label":"btn_3","variant":"danger","cancel":false},{"id":"btn_4","label":"btn_4","variant":"big ","cancel":false},{"id":"btn_5","label":"btn_5","variant":"secondary","cancel":true}],"dryRun":false}
// answer: {"cancelled": false, "button": "cancel"}
print(r.ok); // expect: true
print(r.button); // expect: cancel

// case: an empty buttons array with the label keys gives the default pair
show_form(#{ buttons: [], ok_label: "Los", cancel_label: "" });
// expect request: {"title":"Makro","description":null,"width":null,"fields":[],"buttons":[{"id":"cancel","label":"","variant":"secondary","cancel":true},{"id":"ok","label":"Los","variant":"primary","cancel":false}],"dryRun":false}

// case: answer values become script values
let r = show_form(#{ fields: [#{ id: "a" }] });
// answer: {"cancelled": false, "button": "ok", "values": {"t": "x", "n": 3, "f": 3.5, "b": true, "z": null, "big": 18446744073709551615, "l": [1, {"k": "v"}]}}
print(type_of(r.values.n)); // expect: i64
print(type_of(r.values.f)); // expect: f64
print(type_of(r.values.big)); // expect: f64
print(r.values.z == ()); // expect: true
print(r.values.l[1].k); // expect: v

// case: a dismissed form
let r = show_form(#{});
// answer: {"cancelled": true, "button": "cancel"}
print(r); // expect: #{"button": "cancel", "cancelled": true, "ok": false, "values": #{}}

// case: a dry run marks its requests
// options: dry-run
alert("x");
// expect request: {"title":"Hinweis","description":"x","width":420,"fields":[],"buttons":[{"id":"ok","label":"OK","variant":"primary","cancel":false}],"dryRun":true}

// case: prompt
let a = prompt("", "Name");
// expect request: {"title":"Eingabe","description":null,"width":440,"fields":[{"type":"text","id":"value","label":"Name","description":null,"placeholder":null,"value":"","options":[],"min":null,"max":null,"step":null,"required":false}],"buttons":[{"id":"cancel","label":"Abbrechen","variant":"secondary","cancel":true},{"id":"ok","label":"OK","variant":"primary","cancel":false}],"dryRun":false}
// answer: {"cancelled": true, "button": "cancel"}
print(a == ()); // expect: true
let b = prompt("T", "L", "vor");
// expect request: {"title":"T","description":null,"width":440,"fields":[{"type":"text","id":"value","label":"L","description":null,"placeholder":null,"value":"vor","options":[],"min":null,"max":null,"step":null,"required":false}],"buttons":[{"id":"cancel","label":"Abbrechen","variant":"secondary","cancel":true},{"id":"ok","label":"OK","variant":"primary","cancel":false}],"dryRun":false}
// answer: [false, "ok"]
print(b == ""); // expect: true
let c = prompt("T", "L");
// answer: {"cancelled": false, "button": "ok", "values": {"value": "Text"}}
print(c); // expect: Text
let d = prompt("T", "L");
// answer: {"cancelled": false, "button": "weiter", "values": {"value": "Text"}}
print(d == ()); // expect: true

// case: confirm and alert
print(confirm("Sicher?")); // expect: true
// expect request: {"title":"Bestätigung","description":"Sicher?","width":420,"fields":[],"buttons":[{"id":"cancel","label":"Abbrechen","variant":"secondary","cancel":true},{"id":"ok","label":"OK","variant":"primary","cancel":false}],"dryRun":false}
// answer: [false, "ok"]
print(confirm(" ", "Sicher?")); // expect: false
// expect request: {"title":"Bestätigung","description":"Sicher?","width":420,"fields":[],"buttons":[{"id":"cancel","label":"Abbrechen","variant":"secondary","cancel":true},{"id":"ok","label":"OK","variant":"primary","cancel":false}],"dryRun":false}
// answer: [true, "cancel"]
alert("Titel", "Text");
// expect request: {"title":"Titel","description":"Text","width":420,"fields":[],"buttons":[{"id":"ok","label":"OK","variant":"primary","cancel":false}],"dryRun":false}

// case: without an interface every dialog fails before anything is shown
// options: no-ui
confirm("x")
// expect error: Runtime error: Interaktive GUI-Dialoge sind in dieser Ausführungsumgebung nicht verfügbar. (line @-1, position 1)
