export const gcDe = {
  gcProfileSyncTitle: "Profildaten von Geocaching.com übernehmen?",
  gcProfileSyncIntro: "Auf Geocaching.com wurden folgende Profildaten erkannt. Möchtest du sie in die Einstellungen übernehmen?",
  gcProfileSyncSetName: "Cachername übernehmen",
  gcProfileSyncUpdateName: "Cachername anpassen (abweichend)",
  gcProfileSyncSetHome: "Home-Koordinaten übernehmen",
  gcProfileSyncUpdateHome: "Home-Koordinaten anpassen (abweichend)",
  gcProfileSyncDontAskAgain: "Nicht erneut fragen (für abgelehnte Einträge)",
  gcProfileSyncDontAskHint: "Wird erst wieder geprüft, wenn du den jeweiligen Eintrag in den Einstellungen löschst.",
  gcProfileSyncDeclineBtn: "Ablehnen",
  gcProfileSyncApplyBtn: "Übernehmen",
};

export const gcEn: typeof gcDe = {
  gcProfileSyncTitle: "Take over profile data from Geocaching.com?",
  gcProfileSyncIntro: "The following profile data were detected on Geocaching.com. Do you want to take them into the settings?",
  gcProfileSyncSetName: "Take over cacher name",
  gcProfileSyncUpdateName: "Update cacher name (different)",
  gcProfileSyncSetHome: "Take over home coordinates",
  gcProfileSyncUpdateHome: "Update home coordinates (different)",
  gcProfileSyncDontAskAgain: "Do not ask again (for declined entries)",
  gcProfileSyncDontAskHint: "Checked again only once you clear the entry in the settings.",
  gcProfileSyncDeclineBtn: "Decline",
  gcProfileSyncApplyBtn: "Apply",
};
