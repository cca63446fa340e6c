import type { UiLanguage } from "../i18n/uiTexts";
import { dataSourceCredits, licenseTexts, openSourceCredits } from "./credits";
import { LinkButton } from "./LinkButton";
import { productLicenseText } from "../domain/productInfo";
import { useTexts } from "../ui/context/TextsContext";

export function LicensesPage({ lang }: { lang: UiLanguage }) {
  const t = useTexts();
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
            <CreditRow key={row.name} name={row.name} url={row.url} license={row.license} meta={row.note} />
          ))}
        </ul>
      </section>
      <section className="license-card">
        <h4 className="license-card-title">{t.aboutLicensesOssTitle}</h4>
        <ul className="license-list">
          {openSourceCredits.map((row) => (
            <CreditRow key={row.name} name={`${row.name} ${row.version}`} url={row.url} license={row.license} meta={row.copyright} />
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

function CreditRow({ name, url, license, meta }: { name: string; url: string; license: string; meta: string }) {
  return (
    <li className="license-item">
      <div className="license-item-head">
        <LinkButton url={url} className="license-item-name">
          {name}
        </LinkButton>
        <span className="license-badge">{license}</span>
      </div>
      <div className="license-item-meta">{meta}</div>
    </li>
  );
}
