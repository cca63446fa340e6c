import type { UiLanguage, UiTextTable } from "../i18n/uiTexts";
import { dataSourceCredits, licenseTexts, openSourceCredits } from "./credits";
import { LinkButton } from "./LinkButton";
import { productLicenseText } from "./productInfo";

export function LicensesPage({ lang, t }: { lang: UiLanguage; t: UiTextTable }) {
  return (
    <div className="about-licenses-body">
      <section className="license-card">
        <h4 className="license-card-title">{t.aboutLicensesFreewareTitle}</h4>
        <pre className="license-pre">{productLicenseText[lang]}</pre>
      </section>
      <section className="license-card">
        <h4 className="license-card-title">{t.aboutLicensesDataTitle}</h4>
        <ul className="license-list">
          {dataSourceCredits(lang).map((row) => (
            <li key={row.name} className="license-item">
              <div className="license-item-head">
                <LinkButton url={row.url} className="license-item-name">
                  {row.name}
                </LinkButton>
                <span className="license-badge">{row.license}</span>
              </div>
              <div className="license-item-meta">{row.note}</div>
            </li>
          ))}
        </ul>
      </section>
      <section className="license-card">
        <h4 className="license-card-title">{t.aboutLicensesOssTitle}</h4>
        <ul className="license-list">
          {openSourceCredits.map((row) => (
            <li key={row.name} className="license-item">
              <div className="license-item-head">
                <LinkButton url={row.url} className="license-item-name">
                  {row.name} {row.version}
                </LinkButton>
                <span className="license-badge">{row.license}</span>
              </div>
              <div className="license-item-meta">{row.copyright}</div>
            </li>
          ))}
        </ul>
      </section>
      <section className="license-card">
        <h4 className="license-card-title">{t.aboutLicensesTextsTitle}</h4>
        {licenseTexts.map((l) => (
          <details key={l.id} className="license-details" data-license={l.id}>
            <summary>{l.title}</summary>
            <pre className="license-details-pre">{l.text}</pre>
          </details>
        ))}
      </section>
    </div>
  );
}
