export const createDe = {
  createModalTitle: "Neue Datenbank anlegen",
  createModalLabel: "Name der Datenbank",
  createModalPlaceholder: "z. B. Urlaub Harz 2025",
  createModalSubmit: "Anlegen",
  createCacheModalTitle: "Neuen Cache anlegen",
  createCacheBtnTitle: "Neuen Cache manuell anlegen",
  createCacheSubmitBtn: "Cache anlegen",
  createCacheCodeLabel: "GC-Code",
  createCacheCodePlaceholder: "z. B. GC12345",
  createCacheErrCodeRequired: "Bitte einen gültigen GC-Code eingeben (z. B. GC12345 oder LAB00001).",
  createCacheErrCodeDuplicate: (code: string) => `Der Code „${code}“ existiert bereits in dieser Datenbank.`,
};

export const createEn: typeof createDe = {
  createModalTitle: "Create New Database",
  createModalLabel: "Database name",
  createModalPlaceholder: "e.g. Holiday Harz 2025",
  createModalSubmit: "Create",
  createCacheModalTitle: "Create New Cache",
  createCacheBtnTitle: "Create a new cache manually",
  createCacheSubmitBtn: "Create cache",
  createCacheCodeLabel: "GC code",
  createCacheCodePlaceholder: "e.g. GC12345",
  createCacheErrCodeRequired: "Please enter a valid GC code (e.g. GC12345 or LAB00001).",
  createCacheErrCodeDuplicate: (code: string) => `The code "${code}" already exists in this database.`,
};
