export const updateDe = {
  updateModalTitle: "Neue Version verfügbar",
  updateModalMessage: "Es steht eine neuere Version von Sorvane bereit.",
  updateCurrentLabel: "Installierte Version",
  updateLatestLabel: "Verfügbare Version",
  updateDownloadLabel: "Download",
  updateDownloadBtn: "Update jetzt installieren",
  updateOpenWebsiteBtn: "Zur Homepage",
  updateDownloading: "Lade Update herunter...",
  updateLaunching: "Starte Setup und schließe App...",
  updateDisableHint: "Du kannst die automatische Versionsprüfung jederzeit in den Einstellungen deaktivieren.",
};

export const updateEn: typeof updateDe = {
  updateModalTitle: "New Version Available",
  updateModalMessage: "A newer version of Sorvane is available.",
  updateCurrentLabel: "Installed version",
  updateLatestLabel: "Available version",
  updateDownloadLabel: "Download",
  updateDownloadBtn: "Install Update Now",
  updateOpenWebsiteBtn: "Open Homepage",
  updateDownloading: "Downloading update...",
  updateLaunching: "Launching setup and closing app...",
  updateDisableHint: "You can disable automatic update checks at any time in Settings.",
};
