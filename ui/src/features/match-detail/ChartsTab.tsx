// "GRAPHIQUES": one end-of-game statistic at a time, as bars per player.
import { useState } from "react";
import type { ParticipantDetail, TeamDetail } from "../../api/types";
import { championImageUrl, useStaticDataVersion } from "../../static-data";
import { CHART_STATS, barPercent, chartGroups, chartMax, formatStat, type ChartStat } from "./charts";
import { displayName } from "./model";

function StatMenu({ chosen, onChoose }: { chosen: string; onChoose: (key: string) => void }) {
  return (
    <nav className="qv-md-statmenu" aria-label="Statistiques">
      {chartGroups().map(({ group, stats }) => (
        <div key={group} className="qv-md-statgroup">
          <div className="eyebrow">{group.toUpperCase()}</div>
          {stats.map((s) => (
            <button
              key={s.key}
              type="button"
              className={`qv-md-statbtn focus-ring${s.key === chosen ? " is-chosen" : ""}`}
              aria-pressed={s.key === chosen}
              onClick={() => onChoose(s.key)}
            >
              {s.label}
            </button>
          ))}
        </div>
      ))}
    </nav>
  );
}

function StatBarRow({ p, value, max, stat, color }: { p: ParticipantDetail; value: number; max: number; stat: ChartStat; color: string }) {
  const version = useStaticDataVersion();
  const name = displayName(p);
  return (
    <div className="qv-md-bar-row" data-puuid={p.puuid} data-value={value}>
      <span className="ic" style={{ width: 24, height: 24 }}>
        {version && <img src={championImageUrl(version, p.championName)} alt={name} loading="lazy" />}
      </span>
      <span className="mono qv-md-ellipsis" style={{ fontSize: "var(--text-xs)" }} title={name}>
        {name}
      </span>
      <span className="qv-md-bar-track">
        <span className="qv-md-bar-fill" style={{ width: `${barPercent(value, max)}%`, background: color }} />
      </span>
      <span className="mono qv-md-bar-value">{formatStat(value, stat.format)}</span>
    </div>
  );
}

function StatBarChart({ teams, gameDuration, stat }: { teams: readonly TeamDetail[]; gameDuration: number; stat: ChartStat }) {
  const blue = teams.find((t) => t.teamId === 100);
  const red = teams.find((t) => t.teamId === 200);
  if (!blue || !red) return <div />;
  const value = (p: ParticipantDetail) => stat.value(p, gameDuration);
  const max = chartMax(teams.flatMap((t) => t.participants.map(value)));
  return (
    <div className="qv-md-chart">
      <h3 className="display-cond" style={{ fontSize: "var(--text-xl)", margin: 0 }}>
        {stat.label.toUpperCase()}
      </h3>
      <div className="eyebrow qv-md-scale">échelle 0 → {formatStat(max, stat.format)}</div>
      <div className="qv-md-bars">
        {blue.participants.map((p) => (
          <StatBarRow key={p.puuid} p={p} value={value(p)} max={max} stat={stat} color="var(--cyan)" />
        ))}
        <div className="qv-md-bars-rule" />
        {red.participants.map((p) => (
          <StatBarRow key={p.puuid} p={p} value={value(p)} max={max} stat={stat} color="var(--magenta)" />
        ))}
      </div>
    </div>
  );
}

export function MatchChartsTab({ teams, gameDuration }: { teams: readonly TeamDetail[]; gameDuration: number }) {
  const [chosen, setChosen] = useState(CHART_STATS[0].key);
  const stat = CHART_STATS.find((s) => s.key === chosen) ?? CHART_STATS[0];
  return (
    <div className="qv-md-charts">
      <StatMenu chosen={stat.key} onChoose={setChosen} />
      <StatBarChart teams={teams} gameDuration={gameDuration} stat={stat} />
    </div>
  );
}
