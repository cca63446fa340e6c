import { filterDe, filterEn } from "./texts/filter";
import { statsDe, statsEn } from "./texts/stats";
import { macroDe, macroEn } from "./texts/macro";
import { mapDe, mapEn } from "./texts/map";
import { browserDe, browserEn } from "./texts/browser";
import { importDe, importEn } from "./texts/import";
import { colDe, colEn } from "./texts/col";
import { editDe, editEn } from "./texts/edit";
import { mysteryDe, mysteryEn } from "./texts/mystery";
import { settingsDe, settingsEn } from "./texts/settings";
import { transferDe, transferEn } from "./texts/transfer";
import { pqDe, pqEn } from "./texts/pq";
import { tourDe, tourEn } from "./texts/tour";
import { healthDe, healthEn } from "./texts/health";
import { gpxDe, gpxEn } from "./texts/gpx";
import { bulkDe, bulkEn } from "./texts/bulk";
import { ctxDe, ctxEn } from "./texts/ctx";
import { detailDe, detailEn } from "./texts/detail";
import { toastDe, toastEn } from "./texts/toast";
import { exportDe, exportEn } from "./texts/export";
import { aboutDe, aboutEn } from "./texts/about";
import { wpDe, wpEn } from "./texts/wp";
import { elevationDe, elevationEn } from "./texts/elevation";
import { demDe, demEn } from "./texts/dem";
import { btnDe, btnEn } from "./texts/btn";
import { dbDe, dbEn } from "./texts/db";
import { toolsDe, toolsEn } from "./texts/tools";
import { createDe, createEn } from "./texts/create";
import { confirmDe, confirmEn } from "./texts/confirm";
import { gcDe, gcEn } from "./texts/gc";
import { updateDe, updateEn } from "./texts/update";
import { miscDe, miscEn } from "./texts/misc";

// One table per interface language. Both hold the same keys in the same
// order with the same kind (text, formatter or list); the families follow
// each other in a fixed order.

const de = {
  ...filterDe,
  ...statsDe,
  ...macroDe,
  ...mapDe,
  ...browserDe,
  ...importDe,
  ...colDe,
  ...editDe,
  ...mysteryDe,
  ...settingsDe,
  ...transferDe,
  ...pqDe,
  ...tourDe,
  ...healthDe,
  ...gpxDe,
  ...bulkDe,
  ...ctxDe,
  ...detailDe,
  ...toastDe,
  ...exportDe,
  ...aboutDe,
  ...wpDe,
  ...elevationDe,
  ...demDe,
  ...btnDe,
  ...dbDe,
  ...toolsDe,
  ...createDe,
  ...confirmDe,
  ...gcDe,
  ...updateDe,
  ...miscDe,
};

export type UiTextTable = typeof de;

const en: UiTextTable = {
  ...filterEn,
  ...statsEn,
  ...macroEn,
  ...mapEn,
  ...browserEn,
  ...importEn,
  ...colEn,
  ...editEn,
  ...mysteryEn,
  ...settingsEn,
  ...transferEn,
  ...pqEn,
  ...tourEn,
  ...healthEn,
  ...gpxEn,
  ...bulkEn,
  ...ctxEn,
  ...detailEn,
  ...toastEn,
  ...exportEn,
  ...aboutEn,
  ...wpEn,
  ...elevationEn,
  ...demEn,
  ...btnEn,
  ...dbEn,
  ...toolsEn,
  ...createEn,
  ...confirmEn,
  ...gcEn,
  ...updateEn,
  ...miscEn,
};

export type UiLanguage = "de" | "en";

export const uiTexts: Readonly<Record<UiLanguage, UiTextTable>> = Object.freeze({ de, en });
