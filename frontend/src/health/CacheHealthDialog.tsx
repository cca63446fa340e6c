import { useMemo, useState } from "react";
import {
  Archive,
  Check,
  ChevronDown,
  ChevronRight,
  CircleAlert,
  CircleCheck,
  Clock,
  Crosshair,
  FileQuestionMark,
  Layers,
  ShieldAlert,
  TriangleAlert,
  Wrench,
  type LucideIcon,
} from "lucide-react";
import type { CacheRecord } from "../domain/cacheRecord";
import { formatDdm } from "../domain/coordinates";
import { analyzeCacheHealth, type HealthThresholds } from "../domain/health";
import type { FilterState } from "../filter/filterState";
import { Dialog } from "../ui/dialog/Dialog";
import { useRememberedState } from "../ui/dialog/useRememberedState";
import { useTexts } from "../ui/context/TextsContext";
import { DialogTitleBar } from "../ui/dialog/DialogTitleBar";
import type { UiTextTable } from "../i18n/uiTexts";
import { LogAmpel } from "../workspace/LogAmpel";
import {
  CARD_ROW_LIMIT,
  DEFAULT_THRESHOLDS,
  DNF_CHOICES,
  GROUP_LIMIT,
  HEALTH_CARDS,
  STALE_CHOICES,
  UNFOUND_CHOICES,
  cleanPercent,
  healthCardFilter,
  type HealthCard,
  type HealthCardId,
} from "./healthCards";

export interface CacheHealthDialogProps {
  dbName: string;
  allCaches: CacheRecord[];
  filteredCaches: CacheRecord[];
  isFiltered: boolean;
  onApplyFilter: (filter: FilterState) => void;
  onShowInTable: (gcCode: string) => void;
  onClose: () => void;
}

const CARD_ICONS: Record<HealthCardId, LucideIcon> = {
  dnf: CircleAlert,
  maint: Wrench,
  unfound: Clock,
  stale: Clock,
  archivedUnfound: Archive,
  disabledUnfound: TriangleAlert,
  missingCoords: Crosshair,
  noLogs: FileQuestionMark,
};

type Expanded = HealthCardId | "duplicates" | null;

interface CardFrameProps {
  id: string;
  tone: string;
  icon: LucideIcon;
  title: string;
  description: string;
  count: number;
  expanded: boolean;
  filterLabel?: string;
  onToggle: () => void;
  onFilter?: () => void;
  children: React.ReactNode;
}

function CardFrame(p: CardFrameProps) {
  const zero = p.count === 0;
  const Icon = p.icon;
  return (
    <div className={`db-health-card tone-${zero ? "clean" : p.tone}`} data-card={p.id}>
      <div className="db-health-card-head">
        <button type="button" className="db-health-card-toggle" disabled={zero} aria-expanded={p.expanded} onClick={p.onToggle}>
          <span className="db-health-card-chev">
            {zero ? <Check size={14} aria-hidden /> : p.expanded ? <ChevronDown size={14} aria-hidden /> : <ChevronRight size={14} aria-hidden />}
          </span>
          <span className="db-health-card-icon">
            <Icon size={15} aria-hidden />
          </span>
          <span className="db-health-card-text">
            <strong>{p.title}</strong>
            <small>{p.description}</small>
          </span>
        </button>
        <div className="db-health-card-actions">
          <span className={`db-health-count-badge${zero ? " is-zero" : ""}`}>{p.count}</span>
          {!zero && p.onFilter && (
            <button type="button" className="btn btn-secondary btn-xs" title={p.filterLabel} onClick={p.onFilter}>
              {p.filterLabel}
            </button>
          )}
        </div>
      </div>
      {p.expanded && <div className="db-health-card-list">{p.children}</div>}
    </div>
  );
}

function CacheRow({ cache, detail, t, onShow }: { cache: CacheRecord; detail?: string; t: UiTextTable; onShow: (code: string) => void }) {
  return (
    <div className="db-health-cache-row">
      <span className="mono db-health-gc">{cache.gcCode}</span>
      <span className="db-health-name" title={cache.name}>
        {cache.name}
      </span>
      <LogAmpel cache={cache} t={t} />
      {detail !== undefined && <span className="mono db-health-detail">{detail}</span>}
      <button type="button" className="icon-btn" title={t.healthJumpToCache} aria-label={t.healthJumpToCache} onClick={() => onShow(cache.gcCode)}>
        <ChevronRight size={14} aria-hidden />
      </button>
    </div>
  );
}

function ThresholdSelect({ label, value, choices, text, onChange }: { label: string; value: number; choices: readonly number[]; text: (n: number) => string; onChange: (n: number) => void }) {
  return (
    <label className="db-health-threshold-item">
      <span>{label}</span>
      <select className="modal-input" value={value} onChange={(e) => onChange(Number(e.target.value))}>
        {choices.map((n) => (
          <option key={n} value={n}>
            {text(n)}
          </option>
        ))}
      </select>
    </label>
  );
}

/** The hygiene findings of the collection or of the filtered list, as cards. Reads only what the interface holds. */
export function CacheHealthDialog(props: CacheHealthDialogProps) {
  const { isFiltered, onClose } = props;
  const t = useTexts();
  // Kept while the main window lives.
  const [thresholds, setThresholds] = useRememberedState<HealthThresholds>("health.thresholds", DEFAULT_THRESHOLDS);
  const [scope, setScope] = useState<"all" | "filtered">(isFiltered ? "filtered" : "all");
  const [expanded, setExpanded] = useState<Expanded>(null);

  // When the filter comes or goes while open: the scope follows, every card collapses.
  // Set during rendering, so the first frame already shows the right scope.
  const [seenFiltered, setSeenFiltered] = useState(isFiltered);
  if (seenFiltered !== isFiltered) {
    setSeenFiltered(isFiltered);
    setScope(isFiltered ? "filtered" : "all");
    setExpanded(null);
  }

  const list = scope === "filtered" && isFiltered ? props.filteredCaches : props.allCaches;
  const report = useMemo(() => analyzeCacheHealth(list, thresholds), [list, thresholds]);

  const toggle = (id: Exclude<Expanded, null>) => setExpanded((e) => (e === id ? null : id));
  const applyCard = (card: HealthCard) => {
    props.onApplyFilter(healthCardFilter(card, thresholds));
    onClose();
  };
  const show = (code: string) => {
    props.onShowInTable(code);
    onClose();
  };
  const clean = report.totalIssueCaches === 0;
  const days = (n: number) => `> ${n} ${t.filterDaysUnit}`;
  const groups = report.duplicateCoords;

  return (
    <Dialog backdropId="db-health-backdrop" className="modal-card db-health-modal" titleId="db-health-modal-title" onClose={onClose}>
        <DialogTitleBar titleId="db-health-modal-title" icon={ShieldAlert} closeLabel={t.close}>
            {t.healthModalTitle}
            {props.dbName ? ` · ${props.dbName}` : ""}
        </DialogTitleBar>
        <div className="modal-body db-health-body">
          <div className={`db-health-summary${clean ? " is-clean" : ""}`}>
            <div className="db-health-summary-left">
              {clean ? <CircleCheck size={20} aria-hidden /> : <TriangleAlert size={20} className="health-warn-icon" aria-hidden />}
              <div>
                <div className="db-health-summary-title">{clean ? t.healthAllGoodTitle : t.healthIssuesSummary(report.totalIssueCaches, report.totalAnalyzed)}</div>
                <div className="db-health-summary-sub">{t.healthCleanPercent(String(cleanPercent(report)))}</div>
              </div>
            </div>
            {isFiltered && (
              <div className="segmented-control">
                <button type="button" className={`segmented-btn${scope === "all" ? " active" : ""}`} onClick={() => setScope("all")}>
                  {t.healthScopeAll(props.allCaches.length)}
                </button>
                <button type="button" className={`segmented-btn${scope === "filtered" ? " active" : ""}`} onClick={() => setScope("filtered")}>
                  {t.healthScopeFiltered(props.filteredCaches.length)}
                </button>
              </div>
            )}
          </div>
          <div className="db-health-thresholds">
            <ThresholdSelect label={t.healthThreshDnf} value={thresholds.dnfMinCount} choices={DNF_CHOICES} text={(n) => `≥ ${n}`} onChange={(dnfMinCount) => setThresholds((th) => ({ ...th, dnfMinCount }))} />
            <ThresholdSelect label={t.healthThreshUnfound} value={thresholds.unfoundDays} choices={UNFOUND_CHOICES} text={days} onChange={(unfoundDays) => setThresholds((th) => ({ ...th, unfoundDays }))} />
            <ThresholdSelect label={t.healthThreshStale} value={thresholds.staleDays} choices={STALE_CHOICES} text={days} onChange={(staleDays) => setThresholds((th) => ({ ...th, staleDays }))} />
          </div>
          <div className="db-health-cards">
            {HEALTH_CARDS.map((card) => {
              const caches = report[card.list];
              return (
                <CardFrame
                  key={card.id}
                  id={card.id}
                  tone={card.tone}
                  icon={CARD_ICONS[card.id]}
                  title={card.title(t, thresholds)}
                  description={card.description(t)}
                  count={caches.length}
                  expanded={expanded === card.id}
                  filterLabel={t.healthApplyFilterBtn}
                  onToggle={() => toggle(card.id)}
                  onFilter={() => applyCard(card)}
                >
                  {caches.slice(0, CARD_ROW_LIMIT).map((c) => (
                    <CacheRow key={c.gcCode} cache={c} detail={card.detail(c, t)} t={t} onShow={show} />
                  ))}
                  {caches.length > CARD_ROW_LIMIT && <div className="db-health-more-note">{t.healthMoreNote(caches.length - CARD_ROW_LIMIT)}</div>}
                </CardFrame>
              );
            })}
            <CardFrame
              id="duplicates"
              tone="info"
              icon={Layers}
              title={t.healthCardDuplicatesTitle}
              description={t.healthCardDuplicatesDesc}
              count={groups.length}
              expanded={expanded === "duplicates"}
              onToggle={() => toggle("duplicates")}
            >
              {groups.slice(0, GROUP_LIMIT).map((g) => (
                <div key={g.key} className="db-health-dup-group">
                  <div className="db-health-dup-coord mono">{`${formatDdm(g.lat, g.lon)} (${g.caches.length})`}</div>
                  {g.caches.map((c) => (
                    <CacheRow key={c.gcCode} cache={c} t={t} onShow={show} />
                  ))}
                </div>
              ))}
              {groups.length > GROUP_LIMIT && <div className="db-health-more-note">{t.healthMoreGroupsNote(groups.length - GROUP_LIMIT)}</div>}
            </CardFrame>
          </div>
        </div>
        <div className="modal-footer">
          <button type="button" className="btn btn-primary btn-sm" onClick={onClose}>
            {t.close}
          </button>
        </div>
    </Dialog>
  );
}
