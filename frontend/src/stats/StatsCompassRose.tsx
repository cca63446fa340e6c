// The compass rose of the finds seen from home: one wedge per sector.
import type { FindStatistics } from "./findStatisticsTypes";
import { compassWedgePath, sectorShort } from "./statsFigures";
import { formatCount, formatDecimal } from "./statsFormat";
import { useTexts } from "../ui/context/TextsContext";

const C = 110;
const R = 76;

export function StatsCompassRose({ compass, lang }: { compass: NonNullable<FindStatistics["compassStats"]>; lang: string }) {
  const t = useTexts();
  return (
    <svg className="stats-compass" viewBox="0 0 220 220" role="img" aria-label={t.statsCompassAria}>
      {[0.25, 0.5, 0.75, 1].map((f) => (
        <circle key={f} cx={C} cy={C} r={R * f} className="stats-compass-ring" />
      ))}
      <line x1={C} y1={34} x2={C} y2={186} className="stats-compass-axis" />
      <line x1={34} y1={C} x2={186} y2={C} className="stats-compass-axis" />
      {compass.sectors.map((s, k) => {
        if (s.count <= 0) return null;
        const label = lang === "de" ? s.labelDe : s.labelEn;
        const path = compassWedgePath(C, C, Math.max(10, (s.count / compass.maxSectorCount) * R), k * 45);
        return (
          path && (
            <path key={s.key} d={path} className="stats-compass-wedge">
              <title>{`${label}: ${formatCount(s.count, lang)} (${formatDecimal(s.pct, lang, 1)} %)`}</title>
            </path>
          )
        );
      })}
      {compass.sectors.map((s, k) => {
        const rad = ((k * 45 - 90) * Math.PI) / 180;
        return (
          <text
            key={s.key}
            x={(C + 94 * Math.cos(rad)).toFixed(2)}
            y={(C + 94 * Math.sin(rad)).toFixed(2)}
            className={`stats-compass-label${k % 2 === 0 ? " is-cardinal" : ""}`}
            textAnchor="middle"
            dominantBaseline="central"
          >
            {sectorShort(lang === "de" ? s.labelDe : s.labelEn)}
          </text>
        );
      })}
      <circle cx={C} cy={C} r={5} className="stats-compass-centre" />
    </svg>
  );
}
