// The two example macros that ship with the program.
#include "macros/macro_storage.h"

namespace sorvane {

// Returns a reference to a static string that is built on the first call and lives until the
// program ends. The initialisation is thread-safe by the language rules, so callers need no lock.
const std::string& example_macro_code() {
    // The delimiter rhai is needed because the script contains a closing parenthesis followed by a
    // quote, as in "Archiviert (prüfen)", which would end a plain raw string. The script rounds
    // each distance before comparing it with 15.0, so the count agrees with the distances it
    // prints. Its only write is user data 4 for archived caches not yet found; a test run rolls
    // this back with the transaction. The checks are independent, so one cache can be counted,
    // marked and listed as a top cache.
    static const std::string text = R"rhai(// ============================================================
// Beispiel-Makro für Sorvane (Skriptsprache: Rhai)
// ============================================================
// Tipps:
//  - Zuerst "Testlauf" wählen: Der Testlauf ändert nichts an der Datenbank.
//  - "Ausführen" übernimmt danach alle Änderungen in einer Transaktion.
//  - Ausgaben mit print(...) erscheinen unten im Ausgabefenster.

// Bezugspunkt: die Heimkoordinaten aus den Einstellungen, sonst ein fester Punkt.
let ref_lat = 50.1109;
let ref_lon = 8.6821;
if has_home_coords() {
    ref_lat = home_lat();
    ref_lon = home_lon();
}

// Alternativen: caches() für alle Caches, selected_caches() für die Auswahl.
let list = filtered_caches();
print("Prüfe " + list.len() + " gefilterte Caches...");

let nearby = 0;
let marked = 0;
for c in list {
    let dist = round(distance_km(ref_lat, ref_lon, c.lat, c.lon), 1);
    if dist <= 15.0 {
        nearby += 1;
    }
    if c.archived && !c.found {
        set_user_data(c.gc_code, 4, "Archiviert (prüfen)");
        print("Markiert: " + c.gc_code + " " + c.name + " (" + dist + " km)");
        marked += 1;
    }
    if !c.found && c.favorite_points >= 50 {
        print("★ Top-Cache: " + c.gc_code + " (" + c.favorite_points + " FP, D" + c.difficulty +
              "/T" + c.terrain + ") " + c.name);
    }
}

print("----------------------------------------");
print("Caches im 15-km-Umkreis: " + nearby);
print("Archivierte markiert (Benutzerdaten 4): " + marked);
)rhai";
    return text;
}

// Works like the first example's accessor, but the script goes through show_form, so its map must
// stay readable for parse_form_map. The width of 500 lies between 320 and 920 and is kept, the
// divider without an id becomes field_2, and the count button without a variant becomes secondary.
const std::string& gui_example_macro_code() {
    // The field ids are the keys under which the script later reads form.values, so renaming
    // "min_fav" or "slot" means changing both places. Slot values are texts such as "1", hence the
    // to_int before set_user_data. Cancelling returns before anything is written. The count button
    // skips only the write: matches are still printed and counted, so its total equals what
    // marking would report. The \n in the description stays two characters in this raw string and
    // is turned into a line break by Rhai.
    static const std::string text = R"rhai(// ============================================================
// Beispiel-GUI-Makro für Sorvane (Rhai + Popup-Formular)
// ============================================================
// Dieses Makro zeigt, wie man Eingabe-Popups baut: Textfelder, Auswahllisten,
// Zahlenfelder, Checkboxen, Radio-Buttons und eigene Aktions-Buttons.
// Tipp: Zuerst einen "Testlauf" machen, der ändert nichts an der Datenbank.

let form = show_form(#{
    title: "Caches interaktiv markieren",
    description: "Wähle die Quelle, das Benutzerdatenfeld und die Bedingungen.\nDie Treffer werden mit dem Text markiert.",
    width: 500,
    fields: [
        #{ type: "radio", id: "source", label: "Quelle", value: "filtered",
           options: [
               #{ value: "filtered", label: "Gefilterte Caches (" + filtered_count() + ")" },
               #{ value: "selected", label: "Ausgewählte Caches (" + selected_count() + ")" },
               #{ value: "all", label: "Alle Caches (" + cache_count() + ")" }
           ] },
        #{ type: "divider" },
        #{ type: "select", id: "slot", label: "Benutzerdatenfeld", value: "1",
           options: [
               #{ value: "1", label: "Benutzerdaten 1" },
               #{ value: "2", label: "Benutzerdaten 2" },
               #{ value: "3", label: "Benutzerdaten 3" },
               #{ value: "4", label: "Benutzerdaten 4" }
           ] },
        #{ type: "text", id: "tag", label: "Markierungstext", value: "Top-Cache",
           placeholder: "z. B. Top-Cache", required: true },
        #{ type: "number", id: "min_fav", label: "Mindestens Favoritenpunkte", value: 25,
           min: 0, max: 10000, step: 5 },
        #{ type: "checkbox", id: "only_unfound", label: "Nur nicht gefundene Caches", value: true },
        #{ type: "checkbox", id: "skip_archived", label: "Archivierte Caches überspringen", value: true }
    ],
    buttons: [
        #{ id: "apply", label: "Caches markieren", variant: "primary" },
        #{ id: "count", label: "Nur zählen" },
        #{ id: "cancel", label: "Abbrechen", cancel: true }
    ]
});

if !form.ok || form.button == "cancel" {
    print("Makro vom Benutzer abgebrochen.");
    return;
}

let v = form.values;
let list = if v.source == "selected" {
    selected_caches()
} else if v.source == "all" {
    caches()
} else {
    filtered_caches()
};
let slot = to_int(v.slot);
let min_fav = to_int(v.min_fav);
let only_count = form.button == "count";

let hits = 0;
for c in list {
    if v.only_unfound && c.found { continue; }
    if v.skip_archived && c.archived { continue; }
    if c.favorite_points < min_fav { continue; }
    if !only_count {
        set_user_data(c.gc_code, slot, v.tag);
    }
    print(c.gc_code + " (" + c.favorite_points + " FP) " + c.name);
    hits += 1;
}

print("----------------------------------------");
let summary = if only_count {
    hits + " Caches erfüllen die Bedingungen."
} else {
    hits + " Caches in Benutzerdaten " + slot + " markiert."
};
print(summary);
alert("Ergebnis", summary);
)rhai";
    return text;
}

}  // namespace sorvane
