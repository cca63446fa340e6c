import { ModalBackdrop } from "../app/dialog/ModalBackdrop";
import { useEffect, useMemo, useRef, useState } from "react";
import { BookOpen, Lightbulb, Search, X } from "lucide-react";
import type { UiLanguage, UiTextTable } from "../i18n/uiTexts";
import { useEscapeKey } from "../app/keys/useEscapeKey";
import { bulletLabel, helpQuery, helpTopicIcon, helpTopicMatches, helpTopicsFor, shownHelpTopic, type HelpBlock, type HelpTopic } from "./helpTopics";

export interface HelpDialogProps {
  open: boolean;
  lang: UiLanguage;
  t: UiTextTable;
  onClose: () => void;
}

/**
 * The built-in help. It stays mounted while closed, so the selected topic and
 * the search text survive closing and a change of language.
 */
export function HelpDialog({ open, lang, t, onClose }: HelpDialogProps) {
  const [selectedId, setSelectedId] = useState("getting-started");
  const [search, setSearch] = useState("");
  const topics = useMemo(() => helpTopicsFor(lang), [lang]);
  const query = helpQuery(search);
  const matching = useMemo(() => topics.filter((topic) => helpTopicMatches(topic, query)), [topics, query]);
  const shown = shownHelpTopic(matching, selectedId);
  useEscapeKey(open, onClose);
  if (!open) return null;
  return (
    <ModalBackdrop id="help-backdrop" onPress={onClose}>
      <div className="modal-card help-modal" role="dialog" aria-modal="true" aria-labelledby="help-modal-title" id="help-dialog">
        <div className="modal-header">
          <h3 id="help-modal-title" className="modal-title-with-icon">
            <BookOpen size={17} aria-hidden />
            {t.helpModalTitle}
          </h3>
          <div className="help-header-right">
            <div className="help-search-box">
              <Search size={14} className="help-search-icon" aria-hidden />
              <input
                id="help-search-input"
                className="help-search-input"
                type="text"
                value={search}
                placeholder={t.helpSearchPlaceholder}
                aria-label={t.helpSearchPlaceholder}
                onChange={(e) => setSearch(e.target.value)}
              />
              {search !== "" && (
                <button type="button" className="help-search-clear" id="help-search-clear" title={t.close} aria-label={t.close} onClick={() => setSearch("")}>
                  <X size={12} aria-hidden />
                </button>
              )}
            </div>
            <button type="button" className="icon-btn" id="help-close" title={t.close} aria-label={t.close} onClick={onClose}>
              <X size={15} aria-hidden />
            </button>
          </div>
        </div>
        <div className="help-layout">
          <nav className="help-sidebar" aria-label={t.helpModalTitle}>
            {matching.length === 0 ? (
              <div className="help-nav-empty">{t.helpNoResults}</div>
            ) : (
              matching.map((topic) => <HelpNavItem key={topic.id} topic={topic} active={topic.id === shown?.id} onSelect={() => setSelectedId(topic.id)} />)
            )}
          </nav>
          <HelpPage topic={shown} t={t} />
        </div>
        <div className="modal-footer help-footer">
          <button type="button" className="btn btn-primary btn-sm" id="help-ok" onClick={onClose}>
            {t.close}
          </button>
        </div>
      </div>
    </ModalBackdrop>
  );
}

function HelpNavItem({ topic, active, onSelect }: { topic: HelpTopic; active: boolean; onSelect: () => void }) {
  const Icon = helpTopicIcon(topic.id);
  return (
    <button type="button" className={`help-nav-item${active ? " active" : ""}`} data-topic={topic.id} onClick={onSelect}>
      {Icon && <Icon size={14} className="help-nav-icon" aria-hidden />}
      <span className="help-nav-title">{topic.title}</span>
    </button>
  );
}

function HelpPage({ topic, t }: { topic: HelpTopic | null; t: UiTextTable }) {
  const pane = useRef<HTMLDivElement>(null);
  const id = topic?.id;
  useEffect(() => {
    if (pane.current) pane.current.scrollTop = 0;
  }, [id]);
  if (!topic) {
    return (
      <div className="help-content" ref={pane}>
        <div className="help-empty-state">
          <Search size={24} aria-hidden />
          <p>{t.helpNoResults}</p>
        </div>
      </div>
    );
  }
  const Icon = helpTopicIcon(topic.id);
  return (
    <div className="help-content" ref={pane} data-topic={topic.id}>
      <div className="help-content-head">
        <div className="help-content-icon">{Icon && <Icon size={18} aria-hidden />}</div>
        <div>
          <h4 className="help-content-title">{topic.title}</h4>
          <p className="help-content-summary">{topic.summary}</p>
        </div>
      </div>
      <div className="help-blocks">
        {topic.blocks.map((block, i) => (
          <HelpBlockView key={i} block={block} />
        ))}
      </div>
    </div>
  );
}

function HelpBlockView({ block }: { block: HelpBlock }) {
  return (
    <section className="help-block">
      {block.heading && <h5 className="help-block-heading">{block.heading}</h5>}
      {(block.paragraphs ?? []).map((p, i) => (
        <p key={i} className="help-paragraph">
          {p}
        </p>
      ))}
      {block.steps && block.steps.length > 0 && (
        <ol className="help-steps">
          {block.steps.map((s, i) => (
            <li key={i}>{s}</li>
          ))}
        </ol>
      )}
      {block.bullets && block.bullets.length > 0 && (
        <ul className="help-bullets">
          {block.bullets.map((b, i) => (
            <li key={i}>
              <BulletText text={b} />
            </li>
          ))}
        </ul>
      )}
      {block.tip && (
        <div className="help-tip" role="note">
          <Lightbulb size={14} className="help-tip-icon" aria-hidden />
          <span>{block.tip}</span>
        </div>
      )}
    </section>
  );
}

function BulletText({ text }: { text: string }) {
  const parts = bulletLabel(text);
  if (!parts) return <>{text}</>;
  return (
    <>
      <strong>{parts.label}</strong>
      {parts.rest}
    </>
  );
}
