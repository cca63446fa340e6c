// Compass rose and extremes, owners and attributes, favourite points and the
// oldest caches, and the own found logs.
import { useState } from "react";
import { attributeName } from "../attributes/catalog";
import { AttributeIcon } from "../attributes/AttributeIcon";
import type { CacheRecord } from "../domain/cacheRecord";
import { cacheTypeBadge } from "../domain/cacheTypes";
import { formatDdmAxis } from "../domain/coordinates";
import { formatDistance } from "../domain/numbers";
import type { FindStatistics } from "./findStatisticsTypes";
import { StatsCompassRose } from "./StatsCompassRose";
import { StatsOwnLogCard } from "./StatsOwnLogCard";
import { BarRow, StatsCard, WholeDates } from "./StatsParts";
import { ageYearsText, attributeRows, type AttributeMode } from "./statsFigures";
import { barWidth, formatCount, formatDecimal, formatIsoDate } from "./statsFormat";

import { useTexts } from "../ui/context/TextsContext";
import type { OwnLogStats } from "../domain/ownLogStats";

interface Props {
  stats: FindStatistics;
  ownLogStats: OwnLogStats | null;
  ownLogLoading: boolean;
  lang: string;
  onShowInTable: (gcCode: string) => void;
}

type Common = Omit<Props, "ownLogStats" | "ownLogLoading">;

const countShare = (count: number, pct: number, lang: string) => `${formatCount(count, lang)} (${formatDecimal(pct, lang, 1)} %)`;

function CompassAndExtremes({ stats, lang, onShowInTable }: Common) {
  const t = useTexts();
  const compass = stats.compassStats;
  const ext = stats.geoExtremes;
  if (!compass && !ext) return null;
  const extremes: Array<[string, CacheRecord | undefined, string]> = ext
    ? [
        [t.statsNorthernmost, ext.north, formatDdmAxis(ext.north.lat, "N", "S", 2)],
        [t.statsSouthernmost, ext.south, formatDdmAxis(ext.south.lat, "N", "S", 2)],
        [t.statsEasternmost, ext.east, formatDdmAxis(ext.east.lon, "E", "W", 3)],
        [t.statsWesternmost, ext.west, formatDdmAxis(ext.west.lon, "E", "W", 3)],
      ]
    : [];
  return (
    <StatsCard title={t.statsCompassTitle} meta={compass ? t.statsCachesMeta(compass.count) : undefined} id="stats-compass">
      {compass ? (
        <div className="stats-compass-row">
          <StatsCompassRose compass={compass} lang={lang} />
          <div className="stats-compass-bars">
            {compass.sectors.map((s) => (
              <BarRow
                key={s.key}
                label={lang === "de" ? s.labelDe : s.labelEn}
                width={barWidth(s.count, compass.maxSectorCount, 3)}
                value={`${countShare(s.count, s.pct, lang)} · ${s.count > 0 ? `max ${formatDistance(s.maxKm, lang)}` : "–"}`}
              />
            ))}
          </div>
        </div>
      ) : (
        <p className="stats-hint">{t.statsCompassNoHome}</p>
      )}
      {ext && (
        <div className="stats-hl-grid">
          {extremes.map(([label, cache, coord]) =>
            cache ? (
              <button key={label} type="button" className="stats-hl" title={t.statsOpenInTable} onClick={() => onShowInTable(cache.gcCode)}>
                <span className="stats-hl-label">{label}</span>
                <span className="stats-hl-sub">{cache.name}</span>
                <span className="stats-hl-sub">{`${cache.gcCode} · ${coord}`}</span>
              </button>
            ) : null,
          )}
        </div>
      )}
    </StatsCard>
  );
}

function OwnersAndAttributes({ stats, lang }: Common) {
  const t = useTexts();
  const [mode, setMode] = useState<AttributeMode>("all");
  if (stats.topOwners.length === 0 && stats.topAttributes.length === 0) return null;
  const largestOwner = Math.max(1, ...stats.topOwners.map((o) => o.count));
  const rows = attributeRows(stats.topAttributes, mode);
  const largestAttr = Math.max(1, ...rows.map((a) => a.count));
  return (
    <div className="stats-row-2">
      <StatsCard title={t.statsTopOwners} meta={t.statsOwnersMeta(stats.distinctOwnerCount)} id="stats-owners">
        {stats.topOwners.length === 0 ? (
          <p className="stats-hint">{t.statsNoOwners}</p>
        ) : (
          stats.topOwners.map((o, i) => (
            <BarRow key={o.owner} label={`#${i + 1} ${o.owner}`} width={barWidth(o.count, largestOwner, 4)} value={countShare(o.count, o.pct, lang)} />
          ))
        )}
      </StatsCard>
      <StatsCard
        title={t.statsTopAttributes}
        meta={
          <span className="stats-scope" role="group" data-testid="stats-attr-mode">
            {(["all", "yes", "no"] as const).map((m) => (
              <button key={m} type="button" className={mode === m ? "is-active" : ""} onClick={() => setMode(m)}>
                {m === "all" ? t.statsAttrAll : m === "yes" ? t.statsAttrYes : t.statsAttrNo}
              </button>
            ))}
          </span>
        }
        id="stats-attributes"
      >
        {rows.length === 0 ? (
          <p className="stats-hint">{t.statsNoAttributes}</p>
        ) : (
          rows.map((a) => {
            const name = attributeName(a.attributeId, `#${a.attributeId}`, lang);
            const tip = `${name} (${a.inc ? t.statsAttrYes : t.statsAttrNo})`;
            return (
              <BarRow
                key={`${a.attributeId}-${a.inc}`}
                label={
                  <span className="stats-attr-label" title={tip}>
                    <AttributeIcon id={a.attributeId} inc={a.inc} size={18} />
                    {name}
                  </span>
                }
                width={barWidth(a.count, largestAttr, 4)}
                color={a.inc ? undefined : "#ef4444"}
                value={countShare(a.count, a.pct, lang)}
              />
            );
          })
        )}
      </StatsCard>
    </div>
  );
}

function CacheLine({ rank, cache, end, onShowInTable }: { rank: number; cache: CacheRecord; end: string; onShowInTable: (gc: string) => void }) {
  const t = useTexts();
  return (
    <button type="button" className="stats-rank-row" title={t.statsOpenInTable} onClick={() => onShowInTable(cache.gcCode)}>
      <span>{`#${rank}`}</span>
      <span className="stats-type-dot" style={{ background: cacheTypeBadge(cache.cacheType).hex }} />
      <span className="stats-chip-name">{cache.name}</span>
      <span className="stats-chip-code">{cache.gcCode}</span>
      <span><WholeDates text={end} /></span>
    </button>
  );
}

function FavoritesAndOldest({ stats, lang, onShowInTable }: Common) {
  const t = useTexts();
  const fav = stats.favoriteStats;
  if (!fav && stats.oldestCaches.length === 0) return null;
  const avgAge = stats.avgCacheAgeDaysAtFind;
  return (
    <div className="stats-row-2">
      <StatsCard title={t.statsFavTitle} meta={fav ? `${formatCount(fav.total, lang)} FP` : "–"} id="stats-favorites">
        {!fav ? (
          <p className="stats-hint">{t.statsNoFavorites}</p>
        ) : (
          <>
            <dl className="stats-facts">
              <div>
                <dt>{t.statsFavTotalAvg}</dt>
                <dd>{`${formatCount(fav.total, lang)} FP · Ø ${formatDecimal(fav.avg, lang, 1)} FP`}</dd>
              </div>
              <div>
                <dt>{t.statsFavMedianWith}</dt>
                <dd>{`${formatDecimal(fav.median, lang, 1)} FP · ${formatCount(fav.withFavoritesCount, lang)} / ${formatCount(fav.count, lang)}`}</dd>
              </div>
            </dl>
            {fav.topCaches.map((c, i) => (
              <CacheLine key={c.gcCode} rank={i + 1} cache={c} end={`${formatCount(c.favoritePoints ?? 0, lang)} FP`} onShowInTable={onShowInTable} />
            ))}
          </>
        )}
      </StatsCard>
      <StatsCard title={t.statsOldestTitle} meta={avgAge !== null ? t.statsOldestMeta(ageYearsText(avgAge, lang, t)) : "–"} id="stats-oldest">
        {stats.oldestCaches.length === 0 ? (
          <p className="stats-hint">{t.statsNoPlacedDates}</p>
        ) : (
          stats.oldestCaches.map((o, i) => (
            <CacheLine
              key={o.cache.gcCode}
              rank={i + 1}
              cache={o.cache}
              end={`${formatIsoDate(o.iso, lang)}${o.ageDaysAtFind !== null ? ` · ${ageYearsText(o.ageDaysAtFind, lang, t)}` : ""}`}
              onShowInTable={onShowInTable}
            />
          ))
        )}
      </StatsCard>
    </div>
  );
}

export function StatsDetailsPanel({ ownLogStats, ownLogLoading, ...common }: Props) {
  return (
    <>
      <CompassAndExtremes {...common} />
      <OwnersAndAttributes {...common} />
      <FavoritesAndOldest {...common} />
      <StatsOwnLogCard own={ownLogStats} loading={ownLogLoading} lang={common.lang} onShowInTable={common.onShowInTable} />
    </>
  );
}
