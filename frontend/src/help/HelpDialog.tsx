import { useEffect, useMemo, useRef } from "react";
import { BookOpen, Lightbulb, Search, X } from "lucide-react";
import { Dialog } from "../ui/dialog/Dialog";
import { useRememberedState } from "../ui/dialog/useRememberedState";
import { useLanguage, useTexts } from "../ui/context/TextsContext";
import { bulletLabel, helpQuery, helpTopicIcon, helpTopicMatches, helpTopicsFor, shownHelpTopic, type HelpBlock, type HelpTopic } from "./helpTopics";

export interface HelpDialogProps {
  onClose: () => void;
}


/** The built-in help. */
export function HelpDialog({ onClose }: HelpDialogProps) {
  const t = useTexts();
  const lang = useLanguage();
  // The selected topic and the search text survive closing and a change of language.
  const [selectedId, setSelectedId] = useRememberedState("help.topic", "getting-started");
  const [search, setSearch] = useRememberedState("help.search", "");
  const topics = useMemo(() => helpTopicsFor(lang), [lang]);
  const query = helpQuery(search);
  const matching = useMemo(() => topics.filter((topic) => helpTopicMatches(topic, query)), [topics, query]);
  const shown = shownHelpTopic(matching, selectedId);
  return (
    <Dialog backdropId="help-backdrop" className="modal-card help-modal" titleId="help-modal-title" id="help-dialog" onClose={onClose}>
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
    </Dialog>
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

function HelpPage({ topic, t }: { topic: HelpTopic | null; t: ReturnType<typeof useTexts> }) {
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
