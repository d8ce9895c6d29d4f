import type { ReactNode } from "react";
import type { MatchHistoryEntry } from "../../api/types";
import { ChampionImage } from "../../static-data";
import { MatchRow } from "./MatchRow";
import {
  PAGE_SIZE,
  TONE_CLASS,
  frenchDayLabel,
  partiesWord,
  percentOf,
  winRateTone,
  type DayGroup,
  type MatchSummary,
} from "./model";
import { useMatchList } from "./useMatchList";
import "./match-list.css";

export interface MatchListProps {
  puuid: string | null | undefined;
  seasonCode: string | null | undefined;
  filterDay: string | null | undefined;
  onClearFilter?: () => void;
  groupByDay?: boolean;
  position?: string | null;
  championId?: number | null;
  renderRowActions?: (entry: MatchHistoryEntry) => ReactNode;
}

const tone = (percent: number, wins: number) => TONE_CLASS[winRateTone(percent, wins)];

function Item({ term, children, divided = true, push = false }: { term: string; children: ReactNode; divided?: boolean; push?: boolean }) {
  return (
    <div className={`qv-ms-item${divided ? " qv-ms-divided" : ""}${push ? " qv-ms-push" : ""}`}>
      <dt className="eyebrow">{term}</dt>
      <dd>{children}</dd>
    </div>
  );
}

export function MatchSummaryStrip({ summary: s }: { summary: MatchSummary }) {
  return (
    <dl className="tile qv-ms mono">
      <Item term="Win rate" divided={false}>
        <span className={`display qv-ms-big ${tone(s.winRate, s.wins)}`}>{s.winRate}%</span>
      </Item>
      <Item term="Bilan">
        <span className="win-text">{s.wins}V</span> <span className="loss-text">{s.losses}D</span>
      </Item>
      <Item term="KDA">{s.isPerfectKda ? "Parfait" : s.kdaRatio.toFixed(2)}</Item>
      <Item term="CS/min">{s.csPerMinute.toFixed(1)}</Item>
      <Item term="KP">{s.killParticipation === null ? "—" : `${s.killParticipation}%`}</Item>
      <Item term={`Forme · ${s.recentForm.length} dern.`} divided={false} push>
        <span className="qv-ms-form">
          {s.recentForm.map((f) => (
            <span key={f.matchId} className={f.win ? "win-bg" : "loss-bg"} title={f.win ? "Victoire" : "Défaite"}>
              {f.win ? "V" : "D"}
            </span>
          ))}
        </span>
      </Item>
      <Item term="Champions">
        <span className="qv-ms-champions">
          {s.topChampions.map((c) => (
            <span
              key={c.championName}
              className="qv-ms-champion"
              title={`${c.championName} — ${c.games} ${partiesWord(c.games)} · ${c.wins}V ${c.games - c.wins}D`}
            >
              <ChampionImage championName={c.championName} size={34} />
              <span className={tone(c.winRate, c.wins)}>{c.winRate}%</span>
            </span>
          ))}
        </span>
      </Item>
    </dl>
  );
}

export function DayHeader({ group: g }: { group: DayGroup }) {
  const count = g.matches.length;
  const rate = percentOf(g.wins, count);
  return (
    <div className="qv-day-header">
      <h3 className="display-cond">{g.label}</h3>
      <span className="mono dim-text">
        · {count} {partiesWord(count)} · {g.wins}V {g.losses}D · <span className={tone(rate, g.wins)}>{rate}%</span>
      </span>
      <span className="qv-day-line" aria-hidden="true" />
    </div>
  );
}

function Empty({ title, text }: { title: string; text: string }) {
  return (
    <div className="tile qv-ml-empty">
      <div className="display-cond">{title}</div>
      <p className="dim-text">{text}</p>
    </div>
  );
}

export function MatchList({
  puuid,
  seasonCode,
  filterDay,
  onClearFilter,
  groupByDay = true,
  position = null,
  championId = null,
  renderRowActions,
}: MatchListProps) {
  const list = useMatchList({ puuid, seasonCode, filterDay, groupByDay, position, championId });

  if (list.loading) {
    return (
      <div className="qv-ml-skeleton" role="status" aria-label="Chargement de l'historique…">
        {Array.from({ length: 6 }, (_, i) => <div key={i} className="skeleton" />)}
        <span className="sr-only">Chargement…</span>
      </div>
    );
  }
  if (list.queryError !== null) {
    return (
      <div className="tile qv-ml-error">
        <div className="loss-text display-cond">ERREUR DE CHARGEMENT.</div>
        <p className="mono dim-text">{list.queryError}</p>
      </div>
    );
  }

  const row = (m: MatchHistoryEntry, showRelativeTime: boolean) => (
    <MatchRow key={m.matchId} match={m} rootPuuid={puuid} renderActions={renderRowActions} showRelativeTime={showRelativeTime} />
  );

  return (
    <div className="qv-ml">
      {filterDay ? (
        <div className="qv-ml-filter">
          <span className="eyebrow-cyan">
            FILTRE · {frenchDayLabel(filterDay)} — {list.items.length} parties
          </span>
          {onClearFilter && (
            <button type="button" className="qv-button-outline mono focus-ring" aria-label="Annuler le filtre de date" onClick={onClearFilter}>
              × ANNULER LE FILTRE
            </button>
          )}
        </div>
      ) : (
        list.summary && <MatchSummaryStrip summary={list.summary} />
      )}
      {list.items.length === 0 ? (
        filterDay ? (
          <Empty title="AUCUNE PARTIE POUR CE JOUR." text="Sélectionne une autre cellule de la heatmap." />
        ) : (
          <Empty title="AUCUNE PARTIE POUR LE MOMENT." text="Lance une indexation pour indexer tes parties." />
        )
      ) : groupByDay ? (
        <div className="qv-ml-days">
          {list.dayGroups.map((g) => (
            <section key={g.isoDate} className="qv-ml-day" data-day={g.isoDate}>
              <DayHeader group={g} />
              <div className="qv-ml-rows">{g.matches.map((m) => row(m, false))}</div>
            </section>
          ))}
        </div>
      ) : (
        <div className="qv-ml-rows">{list.items.map((m) => row(m, !filterDay))}</div>
      )}
      {!filterDay && list.hasMore && list.items.length > 0 && (
        <div className="qv-ml-more">
          <button
            type="button"
            className="qv-button-outline mono focus-ring"
            disabled={list.loadingMore}
            aria-label={`Charger ${PAGE_SIZE} parties supplémentaires`}
            onClick={list.handleLoadMore}
          >
            {list.loadingMore ? "▼ CHARGEMENT…" : `▼ CHARGER PLUS ${PAGE_SIZE}`}
          </button>
        </div>
      )}
    </div>
  );
}
