import { ExternalLink, Globe, Heart, Monitor, Moon, RefreshCw, StickyNote, Sun } from "lucide-react";
import type { Language, ListingBrowser, ThemeSetting } from "../../domain/appSettings";
import { SettingsChoiceRow } from "./SettingsChoiceRow";
import type { SettingsPartProps } from "./types";

type OnOff = "on" | "off";

const Divider = () => <div className="settings-divider" />;

/** Left column: language, theme, listing browser and the three switches. */
export function ChoiceColumn({ settings, t, onChange }: SettingsPartProps) {
  const onOff = [
    { value: "on" as const, label: t.settingsUpdateOn },
    { value: "off" as const, label: t.settingsUpdateOff },
  ];
  const flag = (key: "scrapeFavoritePoints" | "scrapePersonalNote" | "checkForUpdates") => ({
    value: (settings[key] ? "on" : "off") as OnOff,
    onSelect: (v: OnOff) => onChange({ ...settings, [key]: v === "on" }),
  });
  return (
    <div className="settings-column">
      <SettingsChoiceRow<Language>
        name="language"
        icon={<Globe size={14} aria-hidden />}
        label={t.settingsLanguageLabel}
        description={t.settingsLanguageDesc}
        choices={[
          { value: "de", label: "Deutsch" },
          { value: "en", label: "English" },
        ]}
        value={settings.language}
        onSelect={(language) => onChange({ ...settings, language })}
      />
      <Divider />
      <SettingsChoiceRow<ThemeSetting>
        name="theme"
        icon={settings.theme === "light" ? <Sun size={14} aria-hidden /> : <Moon size={14} aria-hidden />}
        label={t.settingsThemeLabel}
        description={t.settingsThemeDesc}
        choices={[
          { value: "dark", label: t.themeDark, icon: Moon },
          { value: "light", label: t.themeLight, icon: Sun },
          { value: "system", label: t.themeSystem, icon: Monitor },
        ]}
        value={settings.theme}
        onSelect={(theme) => onChange({ ...settings, theme })}
      />
      <Divider />
      <SettingsChoiceRow<ListingBrowser>
        name="listing-browser"
        icon={<ExternalLink size={14} aria-hidden />}
        label={t.settingsBrowserLabel}
        description={t.settingsBrowserDesc}
        choices={[
          { value: "internal", label: t.settingsBrowserInternal, icon: Globe },
          { value: "system", label: t.settingsBrowserSystem, icon: ExternalLink },
        ]}
        value={settings.listingBrowser}
        onSelect={(listingBrowser) => onChange({ ...settings, listingBrowser })}
      />
      <Divider />
      <SettingsChoiceRow
        name="scrape-favorites"
        icon={<Heart size={14} aria-hidden />}
        label={t.settingsScrapeFavsLabel}
        description={t.settingsScrapeFavsDesc}
        choices={onOff}
        {...flag("scrapeFavoritePoints")}
      />
      <Divider />
      <SettingsChoiceRow
        name="scrape-note"
        icon={<StickyNote size={14} aria-hidden />}
        label={t.settingsScrapeNoteLabel}
        description={t.settingsScrapeNoteDesc}
        choices={onOff}
        {...flag("scrapePersonalNote")}
      />
      <Divider />
      <SettingsChoiceRow
        name="update-check"
        icon={<RefreshCw size={14} aria-hidden />}
        label={t.settingsUpdateLabel}
        description={t.settingsUpdateDesc}
        choices={onOff}
        {...flag("checkForUpdates")}
      />
    </div>
  );
}
