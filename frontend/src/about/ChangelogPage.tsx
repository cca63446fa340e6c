import type { UiLanguage } from "../i18n/uiTexts";
import { changelogFor, tokenizeInline, type ChangelogSection } from "./changelog";

export function ChangelogPage({ lang }: { lang: UiLanguage }) {
  return (
    <div className="about-changelog-body">
      {changelogFor(lang).map((release) => (
        <section key={release.version} className="changelog-release">
          <div className="changelog-release-head">
            <span className="changelog-version-badge mono">v{release.version}</span>
            {release.date && <span className="changelog-release-date">{release.date}</span>}
          </div>
          {release.sections.map((section, i) => (
            <ChangelogSectionView key={i} section={section} />
          ))}
        </section>
      ))}
    </div>
  );
}

function ChangelogSectionView({ section }: { section: ChangelogSection }) {
  return (
    <div className="changelog-section">
      {section.title !== "" && (
        <div className={`changelog-section-title kind-${section.kind}`}>
          <span className="changelog-section-dot" aria-hidden />
          {section.title}
        </div>
      )}
      <ul className="changelog-list">
        {section.items.map((item, i) => (
          <li key={i} className="changelog-item">
            <InlineText text={item} />
          </li>
        ))}
      </ul>
    </div>
  );
}

/** Inline marks as React elements; the text itself is never read as markup. */
function InlineText({ text }: { text: string }) {
  return (
    <>
      {tokenizeInline(text).map((token, i) =>
        token.type === "bold" ? (
          <strong key={i}>{token.value}</strong>
        ) : token.type === "italic" ? (
          <em key={i}>{token.value}</em>
        ) : token.type === "code" ? (
          <code key={i} className="changelog-code">
            {token.value}
          </code>
        ) : (
          <span key={i}>{token.value}</span>
        ),
      )}
    </>
  );
}
