// The browser functions: the consent gate of the privileged tier, then the missing browser.

// case: a safe function without the browser
browser_open("https://example.org")
// expect error: Runtime error: Der interne Webbrowser ist in dieser Umgebung nicht verfügbar. (line @-1, position 1)

// case: a privileged function without consent
browser_text()
// expect error: Runtime error: browser_text() erfordert eine ausdrückliche Freigabe zur Browser-Steuerung vor dem Ausführen. (line @-1, position 1)

// case: a privileged function with consent reaches the missing browser
// options: allow-browser
browser_text("h1")
// expect error: Runtime error: Der interne Webbrowser ist in dieser Umgebung nicht verfügbar. (line @-1, position 1)

// case: consent covers only the names the text calls where the check sees them
// options: allow-browser
let f = Fn("browser_eval");
f.call("1")
// expect error: Runtime error: browser_eval() erfordert eine ausdrückliche Freigabe zur Browser-Steuerung vor dem Ausführen. (line @-1, position 3)

// case: a call behind eval is refused even when another privileged call was consented
// options: allow-browser
try { browser_text(); } catch (e) { }
eval("browser_eval(\"1\")")
// expect error: Runtime error: browser_eval() erfordert eine ausdrückliche Freigabe zur Browser-Steuerung vor dem Ausführen. (line 1, position 1)\nin call to function 'eval' (line @-1, position 1)

// case: a call after a line break is no call for the check and is refused
// options: allow-browser
browser_click
("a")
// expect error: Runtime error: browser_click() erfordert eine ausdrückliche Freigabe zur Browser-Steuerung vor dem Ausführen. (line @-2, position 1)

// case: a script that calls none of them runs normally
print("ok"); // expect: ok

// case: the consent error can be caught
try { browser_fill("a", "b"); } catch (e) { print(e); }
// expect: browser_fill() erfordert eine ausdrückliche Freigabe zur Browser-Steuerung vor dem Ausführen.

// case: wrong argument types find no function
browser_select_tab("1")
// expect error: Function not found: browser_select_tab (&str | ImmutableString | String) (line @-1, position 1)
