import type { HelpTopic } from "./helpTopics";

export const helpTopicsDe: HelpTopic[] = [
  {
    id: "getting-started",
    title: "Erste Schritte",
    summary: "Sorvane verwaltet deine Geocaches in Sammlungen, die lokal als SQLite-Dateien auf deinem Rechner liegen.",
    blocks: [
      {
        heading: "Was ist Sorvane?",
        paragraphs: [
          "Sorvane ist ein Programm für Geocacher: Jede Sammlung von Geocaches ist eine eigene SQLite-Datenbank auf deinem Rechner. Du kannst beliebig viele Sammlungen anlegen, zwischen ihnen wechseln und mit der aktiven arbeiten.",
          "Alles läuft offline auf deinen Dateien. Online geht Sorvane nur für die Geocaching-Webseite und Project-GC im eingebauten Browser, für Kartenkacheln, für Höhendaten und für die Update-Prüfung.",
        ],
      },
      {
        heading: "In drei Schritten loslegen",
        steps: [
          "Lege über den Datenbank-Schalter oben oder im Tab „Datenbanken“ eine neue Datenbank an.",
          "Importiere Caches, zum Beispiel eine Pocket Query als GPX- oder ZIP-Datei über das Import-Menü oder per Drag & Drop auf das Fenster.",
          "Filtere, bearbeite und exportiere deine Caches in der Tabelle, auf der Karte und über das Export-Menü.",
        ],
      },
      {
        heading: "Die Tabs im Überblick",
        bullets: [
          "Caches: die Tabelle aller Caches der aktiven Datenbank mit Suche, Filter und Detailansicht.",
          "Karte: alle gefilterten Caches auf einer interaktiven Karte, auch in einem eigenen Fenster.",
          "Datenbanken: deine Sammlungen mit Größe, Status und allen Aktionen zum Anlegen, Sichern und Löschen.",
          "Webbrowser: die Geocaching-Webseite und Project-GC direkt im Programm, mit Übernahme in die Datenbank.",
          "Makros: eigene Skripte in Rhai, die deine Datenbank lesen und ändern.",
        ],
      },
    ],
  },
  {
    id: "databases",
    title: "Datenbanken & Backup",
    summary: "Mehrere Sammlungen nebeneinander führen, zwischen ihnen wechseln und sie sicher aufbewahren.",
    blocks: [
      {
        heading: "Mehrere Datenbanken",
        paragraphs: [
          "Jede Datenbank ist eine eigene Datei. Neue Datenbanken landen im Datenordner des Programms; du kannst aber auch jede SQLite-Datei von einem anderen Ort öffnen.",
        ],
        bullets: [
          "Wechseln: Der Datenbank-Schalter in der oberen Leiste zeigt die aktive Datenbank und wechselt mit einem Klick zu einer anderen.",
          "Zuletzt verwendet: Die zuletzt geöffneten Datenbanken stehen im Schalter und im Tab „Datenbanken“ bereit.",
        ],
      },
      {
        heading: "Anlegen, Umbenennen, Sichern",
        bullets: [
          "Anlegen: Gib einen Namen ein; Sorvane legt die Datei „Name.db“ an und aktiviert sie sofort.",
          "Umbenennen: Der Name einer Datenbank lässt sich jederzeit ändern, auch der aktiven.",
          "Backup: Speichert eine vollständige Kopie der Datenbank an einem Ort deiner Wahl.",
          "Kopieren und Verschieben: Ausgewählte Caches lassen sich in eine andere Datenbank kopieren oder verschieben.",
        ],
        tip: "Lege vor einem Makro-Lauf oder einer Massenbearbeitung ein Backup an, dann kannst du jederzeit zum alten Stand zurück.",
      },
    ],
  },
  {
    id: "import",
    title: "Import (GPX, ZIP, Field Notes, GSAK, GC-Codes & Makros)",
    summary: "Caches aus Dateien, Listen und anderen Programmen in die aktive Datenbank holen.",
    blocks: [
      {
        heading: "Woher die Caches kommen",
        bullets: [
          "GPX und ZIP: Pocket Queries und andere GPX-Dateien, auch mehrere auf einmal oder gepackt als ZIP-Archiv.",
          "Field Notes: Deine Feldnotizen vom GPS-Gerät markieren die gefundenen Caches.",
          "GSAK: Caches, Wegpunkte und Logs aus einer GSAK-Datenbank übernehmen.",
          "GC-Codes: Eine Liste von GC-Codes aus der Zwischenablage legt die fehlenden Caches an.",
          "Makros: Rhai-Skripte aus Dateien in deinen Makro-Ordner übernehmen.",
          "Drag & Drop: Dateien einfach auf das Fenster ziehen, um sie in die aktive Datenbank zu importieren.",
        ],
      },
      {
        heading: "Was beim Import passiert",
        bullets: [
          "Aktualisieren: Ein erneuter Import überschreibt keine Funde, sondern aktualisiert vorhandene Caches, Logs und Wegpunkte.",
          "Fortschritt und Suchindex: Eine Anzeige zeigt jeden Schritt; danach werden die Beschreibungen für die Volltextsuche indiziert.",
        ],
        tip: "Zieh die ZIP-Datei einer Pocket Query und deine Field Notes zusammen auf das Fenster: Beides wird in einem Durchgang übernommen.",
      },
    ],
  },
  {
    id: "browser-sync",
    title: "Browser & Project-GC-Sync",
    summary: "Mit dem eingebauten Browser Datenbanken auffrischen, Pocket Queries laden und Caches direkt übernehmen.",
    blocks: [
      {
        heading: "Datenbank über eine Project-GC-Liste auffrischen",
        steps: [
          "Öffne die Datenbank, die du auffrischen möchtest.",
          "Filtere die Caches, die aktualisiert werden sollen.",
          "Sende ihre GC-Codes an eine Virtual-GPS-Liste von Project-GC.",
          "Öffne die Liste im Tab „Webbrowser“ und melde dich bei Project-GC an.",
          "Lade die Liste dort als GPX-Datei herunter.",
          "Sorvane erkennt den Download und importiert ihn in die aktive Datenbank.",
        ],
      },
      {
        heading: "Pocket Queries laden",
        steps: [
          "Öffne die Pocket-Query-Seite der Geocaching-Webseite im eingebauten Browser.",
          "Wähle die Pocket Queries aus, die du laden möchtest.",
          "Starte den Download; Sorvane lädt und importiert sie nacheinander.",
        ],
        bullets: [
          "Aufräumen: Nach dem Import können archivierte Caches und Caches, die in keiner Pocket Query mehr vorkommen, entfernt werden.",
          "Einstellungen merken: Die Auswahl für das Aufräumen bleibt für den nächsten Lauf gespeichert.",
        ],
      },
      {
        heading: "Weitere Browser-Funktionen",
        bullets: [
          "Tabs: Mehrere Seiten gleichzeitig offen halten und zwischen ihnen wechseln.",
          "Mit einem Klick hinzufügen: Einzelne Listings oder ganze Listen direkt in die Datenbank übernehmen.",
          "Favoritenpunkte: Beim Besuch eines Listings werden Favoritenpunkte und deine persönliche Notiz übernommen.",
          "Gefundene Adventure Labs: Deine gefundenen Lab-Caches lassen sich als eigene Einträge importieren.",
          "Download-Filter: Heruntergeladene GPX-, ZIP- und CSV-Dateien gehen direkt an den passenden Import.",
        ],
      },
    ],
  },
  {
    id: "table-edit",
    title: "Tabelle, Details & Bearbeiten",
    summary: "Die Cache-Tabelle anpassen, Details lesen und Caches bearbeiten.",
    blocks: [
      {
        heading: "Tabelle und Detailansicht",
        bullets: [
          "Spalten: Wähle die sichtbaren Spalten, ändere ihre Reihenfolge per Ziehen und passe ihre Breite an.",
          "Log-Ampel: Die letzten Logs eines Caches zeigen auf einen Blick, ob er zuletzt gefunden wurde.",
          "Sortierung: Sortierung und Spalten werden für jede Datenbank einzeln gespeichert.",
          "Detailansicht: Ein Klick auf eine Zeile zeigt Beschreibung, Hint, Wegpunkte, Attribute und Logs.",
          "Tasten in der Tabelle: Strg+A markiert alle Caches der Tabelle, Entf löscht die markierten nach einer Rückfrage, Esc hebt die Markierung auf. Strg+Klick markiert einzelne Caches, Umschalt+Klick einen ganzen Bereich.",
          "Persönliche Notiz: Strg+Enter speichert die Notiz in der Detailansicht, Esc verwirft die Änderung.",
        ],
      },
      {
        heading: "Bearbeiten und Werkzeuge",
        bullets: [
          "Anlegen und Bearbeiten: Neue Caches anlegen, Felder, Koordinaten, Wegpunkte und eigene Daten ändern.",
          "DNF-Analyse und Datenbank-Hygiene: Auffällige Caches mit vielen DNFs oder veralteten Daten finden.",
          "Koordinaten, Mystery und Tourplaner: Koordinaten umrechnen und projizieren, Rätsel lösen und Touren planen.",
          "Massenbearbeitung: Ein Feld für alle ausgewählten oder gefilterten Caches auf einmal setzen.",
          "Offline-Höhen und Löschen: Höhen aus Geländekacheln ergänzen oder die gefilterten Caches löschen.",
        ],
      },
    ],
  },
  {
    id: "filters",
    title: "Filter & FTS5-Volltextsuche",
    summary: "Caches gezielt eingrenzen, in Beschreibungen suchen und Filter speichern.",
    blocks: [
      {
        heading: "Schnellsuche und Filterdialog",
        bullets: [
          "Schnellsuche: Sucht in GC-Code, Name, Owner und Ort der Caches, während du tippst. Strg+F springt aus jedem Tab hinein (im Tab „Makros“ öffnet es die Suche im Editor).",
          "Regelgruppen: Mehrere Regeln mit UND und ODER zu Gruppen verbinden, streng von links nach rechts ausgewertet.",
          "Attribute: Attribute als gewünscht oder ausgeschlossen markieren.",
          "Eigene Daten: Nach Markierung, persönlicher Notiz und eigenen Feldern filtern.",
          "Logs und Qualität: Nach Logtypen, Findern, Logtexten und der Qualität eines Caches filtern.",
        ],
      },
      {
        heading: "Volltextsuche in Beschreibungen",
        paragraphs: ["Beschreibungen werden in einem FTS5-Index gehalten, damit auch große Datenbanken schnell durchsucht werden."],
        bullets: [
          "Suchbegriffe: Begriffe ab drei Zeichen nutzen den Index, kürzere werden direkt im Text gesucht.",
          "Verknüpfen: Mehrere Beschreibungsregeln lassen sich wie alle anderen Regeln kombinieren.",
        ],
      },
      {
        heading: "Filter speichern",
        bullets: [
          "Vorlagen: Speichere einen Filter unter einem Namen und rufe ihn später mit einem Klick wieder auf.",
          "Ersetzen und Löschen: Eine Vorlage lässt sich jederzeit überschreiben oder entfernen.",
        ],
      },
    ],
  },
  {
    id: "map",
    title: "Interaktive Karte",
    summary: "Die gefilterten Caches auf der Karte sehen, Gebiete auswählen und messen.",
    blocks: [
      {
        heading: "Die Karte",
        bullets: [
          "Filter: Die Karte zeigt genau die Caches, die der Filter der Tabelle übrig lässt.",
          "Vier Ebenen: OpenStreetMap, OpenTopoMap, CyclOSM und Satellitenbilder stehen zur Wahl.",
          "Cluster und 161-m-Kreise: Dichte Gebiete werden gebündelt, und Kreise zeigen den Mindestabstand von 161 m.",
          "Gebietsfilter: Zeichne ein Gebiet auf der Karte, um nur dessen Caches zu zeigen.",
          "Messen: Entfernungen zwischen Punkten auf der Karte messen.",
          "Tasten: Esc beendet das Messen und bricht das Zeichnen eines Gebiets ab; Enter schließt ein Vieleck ab.",
          "Zuhause und Infokarte: Deine Heimkoordinaten als Marker, und ein Klick auf einen Cache zeigt seine Infokarte.",
        ],
      },
    ],
  },
  {
    id: "stats",
    title: "Fundstatistiken",
    summary: "Auswertungen deiner eigenen Funde, als Tab und als HTML-Seite.",
    blocks: [
      {
        heading: "Der Statistik-Tab",
        bullets: [
          "Umfang: Die Statistik wertet die gefundenen Caches der aktiven Datenbank aus.",
          "Kennzahlen und Meilensteine: Funde, Fundtage, Serien und deine runden Jubiläen.",
          "Matrizen und Kalender: D/T-Matrix, Fundkalender und Verteilungen nach Typ und Größe.",
          "Weitere Auswertungen: Länder, Regionen, Owner, Entfernungen und die Wörter deiner Logs.",
          "HTML- und Profil-Export: Die Statistik als HTML-Seite speichern oder für dein Profil aufbereiten.",
          "Gefundene Adventure Labs zählen als eigene Funde mit, auch ohne Eintrag in der Datenbank.",
        ],
        tip: "Wenn weniger als 70 % der Caches einer Datenbank gefunden sind, weist ein Hinweis darauf hin, dass die Statistik nur eigene Funde zählt.",
      },
    ],
  },
  {
    id: "macros",
    title: "Makro-Engine (Rhai)",
    summary: "Eigene Skripte schreiben, die deine Datenbank lesen und ändern.",
    blocks: [
      {
        heading: "Makros schreiben und ausführen",
        bullets: [
          "Umfang: Makros lesen, suchen, filtern und ändern Caches, Wegpunkte, Logs, Attribute und eigene Daten.",
          "Testlauf und Transaktion: Ein Testlauf zeigt alle Änderungen, ohne sie zu speichern; „Ausführen“ speichert alles oder nichts.",
          "Filter und Auswahl: Ein Makro kann den Filter der Tabelle setzen und Caches auswählen.",
          "Eingabeformulare: Makros fragen über eigene Dialoge nach Werten.",
          "Editor: Syntaxfarben, Ausgabekonsole und eine eingebaute Hilfe zu allen Funktionen.",
          "Tasten im Editor: Strg+Enter führt das Makro aus, Strg+S speichert es, Strg+Z macht rückgängig und Strg+Y wiederholt. Strg+F sucht, Strg+H sucht und ersetzt, F3 und Umschalt+F3 springen zum nächsten und vorigen Treffer, Esc schließt die Suchleiste. Tab rückt um zwei Leerzeichen ein.",
          "Browser-Befehle: Makros können den eingebauten Browser steuern; dafür fragt Sorvane vorher ausdrücklich nach.",
        ],
      },
    ],
  },
  {
    id: "export",
    title: "Exportformate",
    summary: "Die ausgewählten oder gefilterten Caches in andere Programme und Geräte bringen.",
    blocks: [
      {
        heading: "Formate",
        bullets: [
          "GPX oder ZIP: Eine GPX-Datei, mit eigener Wegpunktdatei oder gepackt als ZIP.",
          "Garmin GGZ: Das gepackte Format für große Mengen auf Garmin-Geräten.",
          "KML oder KMZ: Für Globus- und Kartenprogramme, die diese Formate lesen.",
          "GeoJSON und HTML-Tourliste: GeoJSON für Kartenwerkzeuge, dazu eine druckbare Tourliste.",
          "CSV und Garmin-POI-CSV: Die Tabelle als CSV oder als Punkte von Interesse für Garmin-Geräte.",
          "GC-Codes kopieren: Die GC-Codes der Auswahl landen in der Zwischenablage.",
        ],
      },
    ],
  },
  {
    id: "settings",
    title: "Einstellungen & Updates",
    summary: "Sorvane an deine Gewohnheiten anpassen.",
    blocks: [
      {
        heading: "Einstellungen",
        bullets: [
          "Sprache und Design: Deutsch oder Englisch, dunkles oder helles Design oder wie das System.",
          "Listings öffnen: Wähle, ob Listings im eingebauten oder im System-Browser geöffnet werden.",
          "Gefundene Lab-Caches: Die Zahl deiner gefundenen Adventure Labs für die Statistik.",
          "Cachername und Profil: Dein Name auf der Geocaching-Webseite; Sorvane bietet an, ihn aus deinem Profil zu übernehmen.",
          "Heimkoordinaten: Grundlage für Entfernungen, Richtungen und den Heim-Marker auf der Karte.",
          "Update-Prüfung: Sorvane sucht beim Start nach einer neuen Version; das lässt sich abschalten.",
        ],
      },
    ],
  },
];
