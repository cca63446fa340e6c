// Small pieces the statistics cards share: the card frame, a bar row, the
// list of cache chips and a type badge.
import type { ReactNode } from "react";
import type { CacheRecord } from "../domain/cacheRecord";
import { cacheTypeBadge } from "../domain/cacheTypes";
import { formatIsoDate } from "./statsFormat";
import { useTexts } from "../ui/context/TextsContext";

export function StatsCard({ title, meta, children, id }: { title: string; meta?: ReactNode; children: ReactNode; id?: string }) {
  return (
    <section className="stats-card" data-testid={id}>
      <header className="stats-card-head">
        <h3>{title}</h3>
        {meta !== undefined && <span className="stats-card-meta">{meta}</span>}
      </header>
      {children}
    </section>
  );
}

const ISO_DATE = /(\d{4}-\d{2}-\d{2})/;

/** A text whose ISO dates stay whole: a line never breaks at a date's hyphens. */
export function WholeDates({ text }: { text: string }) {
  const parts = text.split(ISO_DATE);
  if (parts.length === 1) return text;
  return parts.map((part, i) => (i % 2 === 1 ? <span key={i} className="stats-date">{part}</span> : part));
}

export function TypeBadge({ type }: { type: string }) {
  const badge = cacheTypeBadge(type);
  return <span className={`type-badge ${badge.colorClass}`}>{badge.short}</span>;
}

export function BarRow({ label, width, color, value }: { label: ReactNode; width: number; color?: string; value: ReactNode }) {
  return (
    <div className="stats-bar-row">
      <span className="stats-bar-label">{label}</span>
      <span className="stats-bar-track">
        <span className="stats-bar-fill" style={{ width: `${width}%`, background: color }} />
      </span>
      <span className="stats-bar-value">{value}</span>
    </div>
  );
}

/** At most 30 caches as chips that open the cache in the table, and how many more there are. */
export function CacheChips({
  caches,
  lang,
  showDate = true,
  onShowInTable,
}: {
  caches: CacheRecord[];
  lang: string;
  showDate?: boolean;
  onShowInTable: (gcCode: string) => void;
}) {
  const t = useTexts();
  const shown = caches.slice(0, 30);
  return (
    <div className="stats-chips" data-testid="stats-chips">
      {shown.map((c) => (
        <button type="button" key={c.gcCode} className="stats-chip" title={t.statsOpenInTable} onClick={() => onShowInTable(c.gcCode)}>
          <TypeBadge type={c.cacheType} />
          <span className="stats-chip-code">{c.gcCode}</span>
          <span className="stats-chip-name">{c.name}</span>
          {showDate && c.foundDate && <span className="stats-chip-date">{formatIsoDate(c.foundDate.slice(0, 10), lang)}</span>}
        </button>
      ))}
      {caches.length > 30 && <span className="stats-more">{t.statsMoreItems(caches.length - 30)}</span>}
    </div>
  );
}

/** Finds by found-date text, newest first. */
export function byFoundDateDesc(caches: CacheRecord[]): CacheRecord[] {
  return [...caches].sort((a, b) => ((b.foundDate ?? "") < (a.foundDate ?? "") ? -1 : (b.foundDate ?? "") > (a.foundDate ?? "") ? 1 : 0));
}
