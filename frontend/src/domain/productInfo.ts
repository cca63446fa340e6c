import type { UiLanguage } from "../i18n/uiTexts";

/** Who and what the program is, in one place. It has no website and no community chat. */
export const PRODUCT_NAME = "Sorvane";

/** The version of this build; the shell's answer replaces it once it arrives. */
export const builtInVersion = "0.4.20-alpha";

export const productAuthor: Readonly<Record<UiLanguage, string>> = {
  de: "Sorvane-Projekt",
  en: "The Sorvane project",
};

export const productLicenseText: Readonly<Record<UiLanguage, string>> = {
  de: `Sorvane ist Freeware.

Du darfst Sorvane kostenlos für private Zwecke nutzen, auf beliebig vielen
eigenen Rechnern installieren und unverändert an andere weitergeben, solange
du dafür kein Geld verlangst.

Sorvane wird ohne jede Gewährleistung bereitgestellt, so wie es ist. Für
Schäden oder Datenverluste durch die Nutzung wird nicht gehaftet, soweit das
Gesetz es zulässt. Lege regelmäßig Backups deiner Datenbanken an.

Die verwendeten Open-Source-Komponenten und Datenquellen stehen unter ihren
eigenen Lizenzen; sie sind auf dieser Seite aufgeführt.`,
  en: `Sorvane is freeware.

You may use Sorvane free of charge for private purposes, install it on as many
of your own computers as you like and pass it on unchanged to others, as long
as you charge no money for it.

Sorvane is provided as it is, without any warranty. No liability is accepted
for damage or loss of data caused by its use, as far as the law allows. Back
up your databases regularly.

The open-source components and data sources it uses are under their own
licences; they are listed on this page.`,
};
