import { derivedTiles, formatStreak, type ChampionDerived, type RoleSplit } from "./model";

function RoleSplitList({ buckets }: { buckets: readonly RoleSplit[] }) {
  if (buckets.length === 0) return <div className="faint-text">—</div>;
  return (
    <ul className="qv-roles-split">
      {buckets.map((b) => (
        <li key={b.key} data-role={b.key}>
          <span>{b.label}</span>
          <span className="mono">
            {b.games} {b.games > 1 ? "parties" : "partie"}
            <span className="faint-text"> · </span>
            <span className={b.winrate >= 50 ? "win-text" : "loss-text"}>{b.winrate.toFixed(0)}%</span>
          </span>
        </li>
      ))}
    </ul>
  );
}

export function ChampionDerivedStats({ stats: d }: { stats: ChampionDerived }) {
  const best = d.bestGame;
  return (
    <div className="qv-derived">
      <div className="qv-derived-grid">
        {derivedTiles(d).map((t) => (
          <div key={t.label} className="tile qv-derived-tile" data-tile={t.label}>
            <div className={`display qv-derived-value${t.tone ? ` ${t.tone}-text` : ""}`}>{t.value}</div>
            <div className="eyebrow faint-text">{t.label}</div>
          </div>
        ))}
      </div>
      <div className="qv-derived-pair">
        <div className="tile qv-derived-tile">
          <div className="eyebrow">
            FORME RÉCENTE <span className="dim-text">{formatStreak(d.streak)}</span>
          </div>
          <div className="qv-form">
            {d.recent.map((r) => (
              <span
                key={r.matchId}
                className={`mono ${r.win ? "win-bg" : "loss-bg"}`}
                title={`${r.kills}/${r.deaths}/${r.assists}`}
                aria-label={r.win ? "victoire" : "défaite"}
              >
                {r.win ? "V" : "D"}
              </span>
            ))}
          </div>
        </div>
        <div className="tile qv-derived-tile" data-tile="MEILLEURE GAME">
          <div className="eyebrow">MEILLEURE GAME</div>
          {best ? (
            <div className="mono">
              <span className="win-text">{best.kills}</span> / <span className="loss-text">{best.deaths}</span> / {best.assists}
              <span className="faint-text"> · {best.kda.toFixed(2)} KDA · </span>
              <span className={best.win ? "win-text" : "loss-text"}>{best.win ? "Victoire" : "Défaite"}</span>
            </div>
          ) : (
            <div className="mono">—</div>
          )}
          <div className="mono dim-text">KDA max : {d.maxKda.toFixed(2)}</div>
        </div>
      </div>
      <div className="tile qv-derived-tile">
        <div className="eyebrow">PAR RÔLE</div>
        <RoleSplitList buckets={d.roleSplit} />
      </div>
    </div>
  );
}
