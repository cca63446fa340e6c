// The browser functions against a recording bridge: every overload reaches its operation with the
// conversions of its arguments and result, the consent gate, and the bridge's failures as script errors.

// case: the safe functions reach the bridge and convert its answers
// options: fake-browser
print(browser_open("https://fake.test/a"));
print(browser_new_tab("https://fake.test/b"));
browser_show();
print(browser_url());
print(browser_title());
print(browser_tabs());
browser_select_tab(4);
browser_close_tab(3);
browser_reload();
browser_back();
browser_forward();
send_to_project_gc(["GC1", "", " ", #{gc_code: "GC2"}, #{x: 1}, #{gc_code: 7}, 42]);
send_to_project_gc([" GC3 "], "  Liste ");
// expect: 3
// expect: 4
// expect: https://fake.test/page
// expect: Fake page
// expect: [#{"gc_code": "", "id": 3, "loading": false, "title": "A", "url": "https://fake.test/a"}, #{"gc_code": "GC12AB", "id": 4, "loading": true, "title": "B", "url": "https://fake.test/GC12AB"}]
// expect bridge: open https://fake.test/a
// expect bridge: new_tab https://fake.test/b
// expect bridge: show
// expect bridge: url
// expect bridge: title
// expect bridge: tabs
// expect bridge: select_tab 4
// expect bridge: close_tab 3
// expect bridge: reload
// expect bridge: back
// expect bridge: forward
// expect bridge: send_to_project_gc [GC1|GC2] default
// expect bridge: send_to_project_gc [ GC3 ] '  Liste '

// case: the privileged functions reach the bridge with consent, their time limits raised to 200
// options: fake-browser allow-browser
print(browser_wait_load());
print(browser_wait_load(-5));
print(browser_wait_load(0));
print(browser_wait_load(120000));
print(browser_wait_selector("#a"));
print(browser_wait_selector("#a", 100));
print(browser_text());
print(browser_text("h1"));
print(browser_texts("li"));
print(browser_html());
print(browser_html("p"));
print(browser_attr("a", "href"));
print(browser_click("button"));
print(browser_fill("input[name=\"q\"]", "Wert"));
print(browser_eval("[1, \"x\", {\"ok\": true}]"));
// expect: true
// expect: true
// expect: true
// expect: true
// expect: true
// expect: true
// expect: text of body
// expect: text of h1
// expect: ["one", "", "three"]
// expect: <p>document</p>
// expect: <p>p</p>
// expect: value of href
// expect: true
// expect: false
// expect: [1, "x", #{"ok": true}]
// expect bridge: wait_load 15000
// expect bridge: wait_load 200
// expect bridge: wait_load 200
// expect bridge: wait_load 120000
// expect bridge: wait_selector #a 10000
// expect bridge: wait_selector #a 200
// expect bridge: text <none>
// expect bridge: text h1
// expect bridge: texts li
// expect bridge: html <none>
// expect bridge: html p
// expect bridge: attr a href
// expect bridge: click button
// expect bridge: fill input[name="q"] Wert
// expect bridge: eval [1, "x", {"ok": true}]

// case: without consent every privileged name fails with its own text and the bridge hears nothing
// options: fake-browser
for f in [|| browser_wait_load(), || browser_wait_selector("a"), || browser_text(), || browser_texts("a"),
          || browser_html(), || browser_attr("a", "b"), || browser_click("a"), || browser_fill("a", "b"),
          || browser_eval("1")] {
    try { f.call(); } catch (e) { print(e); }
}
// expect: browser_wait_load() erfordert eine ausdrückliche Freigabe zur Browser-Steuerung vor dem Ausführen.
// expect: browser_wait_selector() erfordert eine ausdrückliche Freigabe zur Browser-Steuerung vor dem Ausführen.
// expect: browser_text() erfordert eine ausdrückliche Freigabe zur Browser-Steuerung vor dem Ausführen.
// expect: browser_texts() erfordert eine ausdrückliche Freigabe zur Browser-Steuerung vor dem Ausführen.
// expect: browser_html() erfordert eine ausdrückliche Freigabe zur Browser-Steuerung vor dem Ausführen.
// expect: browser_attr() erfordert eine ausdrückliche Freigabe zur Browser-Steuerung vor dem Ausführen.
// expect: browser_click() erfordert eine ausdrückliche Freigabe zur Browser-Steuerung vor dem Ausführen.
// expect: browser_fill() erfordert eine ausdrückliche Freigabe zur Browser-Steuerung vor dem Ausführen.
// expect: browser_eval() erfordert eine ausdrückliche Freigabe zur Browser-Steuerung vor dem Ausführen.

// case: a run without consent does its safe steps and stops at the first privileged one
// options: fake-browser
browser_open("https://fake.test/a");
browser_text();
print("never");
// expect error: Runtime error: browser_text() erfordert eine ausdrückliche Freigabe zur Browser-Steuerung vor dem Ausführen. (line @-2, position 1)
// expect bridge: open https://fake.test/a

// case: the bridge's failure texts reach try and catch unchanged
// options: fake-browser allow-browser
try { browser_text("fail:Browser-Skriptfehler: boom"); } catch (e) { print(e); }
try { browser_open("fail:Es werden nur http- und https-URLs unterstützt."); } catch (e) { print(e); }
// expect: Browser-Skriptfehler: boom
// expect: Es werden nur http- und https-URLs unterstützt.
// expect bridge: text fail:Browser-Skriptfehler: boom
// expect bridge: open fail:Es werden nur http- und https-URLs unterstützt.

// case: an uncaught bridge failure ends the run at the call's line
// options: fake-browser allow-browser
let ok = browser_click("fail:Kein Browser-Tab geöffnet. Bitte zuerst browser_open(url) aufrufen.");
// expect error: Runtime error: Kein Browser-Tab geöffnet. Bitte zuerst browser_open(url) aufrufen. (line @-1, position 10)
// expect bridge: click fail:Kein Browser-Tab geöffnet. Bitte zuerst browser_open(url) aufrufen.

// case: page values become script values: big unsigned as float, negatives, floats, maps with sorted keys
// options: fake-browser allow-browser
let big = browser_eval("18446744073709551615");
print(type_of(big)); print(big == 18446744073709551616.0);
let minus = browser_eval("-1");
print(type_of(minus)); print(minus);
let two = browser_eval("2.0");
print(type_of(two)); print(two);
let m = browser_eval("{\"b\": 1, \"a\": 2}");
print(m.keys());
print(type_of(browser_eval("null")));
// expect: f64
// expect: true
// expect: i64
// expect: -1
// expect: f64
// expect: 2.0
// expect: ["a", "b"]
// expect: ()
// expect bridge: eval 18446744073709551615
// expect bridge: eval -1
// expect bridge: eval 2.0
// expect bridge: eval {"b": 1, "a": 2}
// expect bridge: eval null

// case: a negative tab id fails before the bridge hears of it
// options: fake-browser
try { browser_select_tab(-1); } catch (e) { print(e); }
browser_close_tab(-1);
// expect: Ungültige Tab-ID.
// expect error: Runtime error: Ungültige Tab-ID. (line @-2, position 1)

// case: without a browser the missing browser comes before the bad tab id
browser_close_tab(-1);
// expect error: Runtime error: Der interne Webbrowser ist in dieser Umgebung nicht verfügbar. (line @-1, position 1)

// case: arguments of other types find no overload
// options: fake-browser allow-browser
browser_wait_load("5000");
// expect error: Function not found: browser_wait_load (&str | ImmutableString | String) (line @-1, position 1)

// case: a list name that is not text finds no overload
// options: fake-browser
send_to_project_gc(["GC1"], 5);
// expect error: Function not found: send_to_project_gc (array, i64) (line @-1, position 1)

// case: a dry run says once that its browser steps take effect
// options: fake-browser dry-run
browser_open("https://fake.test/a");
browser_reload();
// expect: Hinweis: Browser-Schritte wirken auch im Testlauf (nur die Datenbank wird nicht gespeichert).
// expect bridge: open https://fake.test/a
// expect bridge: reload
