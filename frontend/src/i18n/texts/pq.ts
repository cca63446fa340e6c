export const pqDe = {
  pqModalTitle: "Pocket Queries laden / Housekeeping",
  pqModalSubtitle: (dbName: string) =>
    `Lädt passende Pocket Queries von Geocaching.com herunter, importiert sie direkt in „${dbName}“ und führt optional Housekeeping für nicht enthaltene Caches aus.`,
  pqFilterSectionTitle: "Pocket-Query-Namensfilter",
  pqIncludeLabel: "Muss im PQ-Namen vorkommen",
  pqIncludePlaceholder: "z. B. ACHNC oder Hessen, Nord (leer = alle)",
  pqIncludeHint: "Mehrere Begriffe mit Komma trennen (ODER-Verknüpfung). Leer lassen, um alle verfügbaren Pocket-Query-Links herunterzuladen.",
  pqExcludeLabel: "Im PQ-Namen ausschließen",
  pqExcludePlaceholder: "z. B. My Finds, Alt",
  pqExcludeHint: "Optional: PQs, deren Name einen dieser Begriffe enthält, werden übersprungen.",
  pqHousekeepingSectionTitle: "Aktion für nicht aktualisierte Caches",
  pqHousekeepingHint: "Gilt für bestehende Caches in der Datenbank, die in keiner der geladenen Pocket Queries enthalten waren (Adventure Labs werden nicht verändert).",
  pqArchiveMissingLabel: "Nicht enthaltene Caches auf „Archiviert“ stellen",
  pqMarkMissingLabel: "Nicht enthaltene Caches in Benutzerdaten markieren",
  pqMarkFieldLabel: "Benutzerdaten-Feld",
  pqMarkValueLabel: "Markierungstext",
  pqMarkValuePlaceholder: "z. B. Nicht in PQ",
  pqMarkValueRequired: "Bitte einen Markierungstext eingeben oder die Markierungs-Option deaktivieren.",
  pqSavedPerDbHint: "Diese Einstellungen werden automatisch für die aktive Datenbank gespeichert.",
  pqMoveFoundSectionTitle: "Gefundene Caches",
  pqMoveFoundLabel: "Gefundene Caches in andere Datenbank verschieben",
  pqMoveFoundHint: "Verschiebt alle gefundenen Caches (inkl. Wegpunkte, Attribute, Logs & Benutzerdaten) vor der Bereinigung in die gewählte Zieldatenbank.",
  pqDeleteFoundLabel: "Gefundene Caches aus dieser Datenbank löschen",
  pqDeleteFoundHint: "Entfernt alle gefundenen Caches (inkl. Wegpunkte, Attribute & Logs) dauerhaft aus der aktiven Datenbank.",
  pqExcludeOwnSectionTitle: "Ausnahmen",
  pqExcludeOwnLabel: "Eigene Caches ausschließen",
  pqExcludeOwnHint: (cacherName: string) =>
    cacherName
      ? `Eigene Caches von „${cacherName}“ werden beim Verschieben, Löschen, Archivieren und Markieren übersprungen.`
      : "Eigene Caches werden beim Verschieben, Löschen, Archivieren und Markieren übersprungen.",
  pqExcludeOwnNoCacherNameWarning: "In den Einstellungen ist noch kein Cachername hinterlegt – bitte dort eintragen, damit eigene Caches erkannt werden.",
  pqSkipOwnImportLabel: "Eigene Caches nicht aus den PQs importieren",
  pqSkipOwnImportHint: (cacherName: string) =>
    cacherName
      ? `Eigene Caches von „${cacherName}“ in heruntergeladenen Pocket Queries werden nicht in die Datenbank importiert.`
      : "Eigene Caches in heruntergeladenen Pocket Queries werden nicht in die Datenbank importiert.",
  pqMoveFoundTargetLabel: "Zieldatenbank",
  pqMoveFoundSelectPlaceholder: "Bitte Zieldatenbank wählen…",
  pqMoveFoundBrowseBtn: "Durchsuchen…",
  pqMoveFoundNoOtherDbs: "Noch keine andere Datenbank bekannt – bitte über „Durchsuchen…“ eine Datei wählen.",
  pqMoveFoundTargetRequired: "Bitte eine Zieldatenbank auswählen oder die Verschieben-Option deaktivieren.",
  pqMoveFoundSameDbError: "Die Zieldatenbank darf nicht mit der aktiven Datenbank identisch sein.",
  pqMoveFoundMissingWarning: "Die gespeicherte Zieldatenbank wurde nicht mehr gefunden – bitte neu auswählen.",
  pqStartBtn: "Starten",
};

export const pqEn: typeof pqDe = {
  pqModalTitle: "Load Pocket Queries / Housekeeping",
  pqModalSubtitle: (dbName: string) =>
    `Downloads matching pocket queries from Geocaching.com, imports them directly into "${dbName}" and optionally runs housekeeping for caches not contained in them.`,
  pqFilterSectionTitle: "Pocket query name filter",
  pqIncludeLabel: "Must appear in PQ name",
  pqIncludePlaceholder: "e.g. ACHNC or Hessen, Nord (empty = all)",
  pqIncludeHint: "Separate several terms with commas (OR). Leave empty to download all available pocket query links.",
  pqExcludeLabel: "Exclude in PQ name",
  pqExcludePlaceholder: "e.g. My Finds, Old",
  pqExcludeHint: "Optional: PQs whose name contains one of these terms are skipped.",
  pqHousekeepingSectionTitle: "Action for caches not updated",
  pqHousekeepingHint: "Applies to existing caches in the database that were not contained in any of the loaded pocket queries (Adventure Labs are not changed).",
  pqArchiveMissingLabel: "Set caches not contained to \"Archived\"",
  pqMarkMissingLabel: "Mark caches not contained in user data",
  pqMarkFieldLabel: "User data field",
  pqMarkValueLabel: "Marker text",
  pqMarkValuePlaceholder: "e.g. Not in PQ",
  pqMarkValueRequired: "Please enter a marker text or turn off the marking option.",
  pqSavedPerDbHint: "These settings are saved automatically for the active database.",
  pqMoveFoundSectionTitle: "Found caches",
  pqMoveFoundLabel: "Move found caches to another database",
  pqMoveFoundHint: "Moves all found caches (incl. waypoints, attributes, logs & user data) to the chosen target database before the clean-up.",
  pqDeleteFoundLabel: "Delete found caches from this database",
  pqDeleteFoundHint: "Permanently removes all found caches (incl. waypoints, attributes & logs) from the active database.",
  pqExcludeOwnSectionTitle: "Exceptions",
  pqExcludeOwnLabel: "Exclude own caches",
  pqExcludeOwnHint: (cacherName: string) =>
    cacherName
      ? `Own caches of “${cacherName}” are skipped when moving, deleting, archiving and marking.`
      : "Own caches are skipped when moving, deleting, archiving and marking.",
  pqExcludeOwnNoCacherNameWarning: "No cacher name is set in the settings yet – please enter it there so that own caches can be recognised.",
  pqSkipOwnImportLabel: "Do not import own caches from the PQs",
  pqSkipOwnImportHint: (cacherName: string) =>
    cacherName
      ? `Own caches of “${cacherName}” in downloaded pocket queries are not imported into the database.`
      : "Own caches in downloaded pocket queries are not imported into the database.",
  pqMoveFoundTargetLabel: "Target database",
  pqMoveFoundSelectPlaceholder: "Please choose target database…",
  pqMoveFoundBrowseBtn: "Browse…",
  pqMoveFoundNoOtherDbs: "No other database known yet – please choose a file via \"Browse…\".",
  pqMoveFoundTargetRequired: "Please choose a target database or turn off the move option.",
  pqMoveFoundSameDbError: "The target database must not be the active database.",
  pqMoveFoundMissingWarning: "The saved target database was not found any more – please choose it again.",
  pqStartBtn: "Start",
};
