import { plural } from "../format";

export const confirmDe = {
  confirmDeleteDbTitle: "Datenbank endgültig löschen",
  confirmDeleteDbMsg: (dbName: string) =>
    `Möchtest du die Datenbank „${dbName}“ (inkl. aller gespeicherten Caches und Wegpunkte) unwiderruflich von der Festplatte löschen?`,
  confirmDeleteDbOk: "Endgültig löschen",
  confirmDeleteCacheTitle: "Cache löschen",
  confirmDeleteCachesTitle: "Mehrere Caches löschen",
  confirmDeleteSingleCacheMsg: (gcCode: string) => `Möchtest du den Cache ${gcCode} wirklich aus der Datenbank entfernen?`,
  confirmDeleteMultiCachesMsg: (count: number) => `Möchtest du die ${count} ausgewählten Caches wirklich aus der Datenbank entfernen?`,
  confirmDeleteOk: "Löschen",
  confirmDeleteFilteredTitle: "Gefilterte Caches löschen",
  confirmDeleteAllTitle: "Ganze Datenbank leeren",
  confirmDeleteAllMsg: (count: number) => `Möchtest du wirklich alle ${count} Caches der ganzen Datenbank entfernen?`,
  confirmDeleteFilteredMsg: (count: number) =>
    count === 1
      ? "Möchtest du den 1 gefilterten Cache wirklich aus der Datenbank entfernen?"
      : `Möchtest du alle ${count} gefilterten Caches wirklich aus der Datenbank entfernen?`,
};

export const confirmEn: typeof confirmDe = {
  confirmDeleteDbTitle: "Delete Database Permanently",
  confirmDeleteDbMsg: (dbName: string) =>
    `Do you want to delete the database "${dbName}" (incl. all stored caches and waypoints) irrevocably from the disk?`,
  confirmDeleteDbOk: "Delete permanently",
  confirmDeleteCacheTitle: "Delete Cache",
  confirmDeleteCachesTitle: "Delete Several Caches",
  confirmDeleteSingleCacheMsg: (gcCode: string) => `Do you really want to remove the cache ${gcCode} from the database?`,
  confirmDeleteMultiCachesMsg: (count: number) => `Do you really want to remove the ${count} selected caches from the database?`,
  confirmDeleteOk: "Delete",
  confirmDeleteFilteredTitle: "Delete Filtered Caches",
  confirmDeleteAllTitle: "Empty the Whole Database",
  confirmDeleteAllMsg: (count: number) => `Do you really want to remove all ${count} caches of the whole database?`,
  confirmDeleteFilteredMsg: (count: number) =>
    `Do you really want to remove ${count === 1 ? "the" : "all"} ${count} filtered ${plural(count, "cache", "caches")} from the database?`,
};
