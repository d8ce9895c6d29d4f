import { useEffect, useRef, useState } from "react";
import { ChampionImage } from "../../static-data";
import { ALL_CHAMPIONS, menuWinRate, orderChampionNames, wonHalf, type GamesWins } from "./model";

export interface ChampionFilterMenuProps {
  value: string;
  onChange: (value: string) => void;
  names: readonly string[];
  stats: ReadonlyMap<string, GamesWins>;
}

function Figures({ stat }: { stat: GamesWins | undefined }) {
  if (!stat) return null;
  const p = menuWinRate(stat);
  return (
    <span className="mono faint-text qv-cfm-figures">
      {stat.games}G · <span className={wonHalf(stat.wins, stat.games) ? "win-text" : "loss-text"}>{p}%</span>
    </span>
  );
}

export function ChampionFilterMenu({ value, onChange, names, stats }: ChampionFilterMenuProps) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const onDown = (e: MouseEvent) => {
      if (root.current && !root.current.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, [open]);

  const all = value === ALL_CHAMPIONS;
  const allText = `Tous champions (${names.length})`;
  const choose = (v: string) => {
    setOpen(false);
    onChange(v);
  };
  return (
    <div className="qv-cfm" ref={root}>
      <button
        type="button"
        className="qv-cfm-button mono focus-ring"
        aria-label={all ? "Filtrer par champion : tous les champions" : `Filtrer par champion : ${value}`}
        aria-expanded={open}
        aria-haspopup="listbox"
        onClick={() => setOpen((o) => !o)}
      >
        {all ? <span style={{ width: 18, height: 18, display: "inline-block" }} /> : <ChampionImage championName={value} size={18} />}
        <span className="qv-cfm-name">{all ? allText : value}</span>
        {!all && <Figures stat={stats.get(value)} />}
        <span aria-hidden="true">▾</span>
      </button>
      {open && (
        <ul className="qv-cfm-list" role="listbox" aria-label="Champions disponibles">
          <li role="option" aria-selected={all} className="qv-cfm-item mono" onClick={() => choose(ALL_CHAMPIONS)}>
            {allText}
          </li>
          {orderChampionNames(names, stats).map((name) => (
            <li key={name} role="option" aria-selected={value === name} className="qv-cfm-item mono" onClick={() => choose(name)}>
              <ChampionImage championName={name} size={18} />
              <span className="qv-cfm-name">{name}</span>
              <Figures stat={stats.get(name)} />
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
