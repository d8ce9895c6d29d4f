// The screen of one match: header, the root player's result row and four tabs.
import { useNavigate } from "react-router";
import { matchErrorText } from "../../api/errors";
import { ReplayButton } from "../../cache/ReplayButton";
import { MatchRow } from "../match-list";
import { BuildRunesTab } from "./BuildRunesTab";
import { MatchChartsTab } from "./ChartsTab";
import { MatchOverviewTab } from "./OverviewTab";
import { MatchTimelineTab } from "./TimelineTab";
import { MATCH_TABS, TAB_LABELS, perspectiveRiotId, queueHeader, type MatchTab } from "./model";
import { useMatchDetailPage } from "./useMatchDetailPage";
import "./match-detail.css";

function MatchDetailSkeleton() {
  return (
    <div className="qv-md-frame qv-md-skeleton" data-screen="MatchDetailPage" aria-busy="true" aria-label="Chargement du match">
      <span className="sr-only">Chargement du match…</span>
      <div className="skeleton" style={{ width: 320, height: 14 }} />
      <div className="skeleton" style={{ height: 80 }} />
      <div style={{ display: "flex", gap: 8 }}>
        {[0, 1, 2, 3].map((i) => (
          <div key={i} className="skeleton" style={{ width: 90, height: 20 }} />
        ))}
      </div>
      <div className="skeleton" style={{ height: 140 }} />
      <div className="skeleton" style={{ height: 140 }} />
      {[0, 1].map((team) => (
        <div key={team} style={{ display: "grid", gap: 6 }}>
          <div className="skeleton" style={{ width: 240, height: 32 }} />
          {[0, 1, 2, 3, 4].map((row) => (
            <div key={row} className="skeleton" style={{ height: 64 }} />
          ))}
        </div>
      ))}
    </div>
  );
}

function MatchNotFound({ error }: { error: string | null }) {
  return (
    <div className="qv-md-frame" data-screen="MatchDetailPage" style={{ padding: "48px 32px" }} role="alert" aria-live="polite">
      <div className="display loss-text" style={{ fontSize: "var(--text-2xl)" }}>
        MATCH INTROUVABLE.
      </div>
      <p className="mono dim-text">{error ? matchErrorText(error) : "Ce match n'est pas (ou plus) indexé."}</p>
    </div>
  );
}

function MatchBackButton({ withRoot }: { withRoot: boolean }) {
  const navigate = useNavigate();
  const name = `Revenir à la page précédente${withRoot ? " au profil racine" : ""}`;
  return (
    <button type="button" className="qv-md-back focus-ring" aria-label={name} onClick={() => navigate(-1)}>
      <span aria-hidden="true">←</span> RETOUR
      {withRoot && <span className="sr-only"> au profil racine</span>}
    </button>
  );
}

function MatchTabBar({ active, onSelect }: { active: MatchTab; onSelect: (tab: MatchTab) => void }) {
  return (
    <div className="qv-md-tabs" role="tablist" aria-label="Sections du match">
      {MATCH_TABS.map((tab) => (
        <button
          key={tab}
          type="button"
          role="tab"
          aria-selected={tab === active}
          aria-current={tab === active ? "page" : undefined}
          className={`qv-md-tab focus-ring${tab === active ? " is-active" : ""}`}
          onClick={() => onSelect(tab)}
        >
          {TAB_LABELS[tab]}
        </button>
      ))}
    </div>
  );
}

export function MatchDetailPage() {
  const page = useMatchDetailPage();
  if (page.loading) return <MatchDetailSkeleton />;
  const match = page.match;
  if (!match) return <MatchNotFound error={page.error} />;
  const root = page.rootContext;
  return (
    <div className="qv-md-frame" data-screen="MatchDetailPage">
      <header className="qv-md-header">
        <div className="qv-md-headline">
          <div className="eyebrow-cyan qv-md-crumbs">
            <MatchBackButton withRoot={page.rootPuuid !== null} />
            <span>·</span>
            <span>{queueHeader(match.queueId)}</span>
            <span>·</span>
            <span className="qv-md-date">{page.date}</span>
            <span>·</span>
            <span>PATCH {page.patch}</span>
          </div>
          <ReplayButton matchId={match.matchId} gameVersion={match.gameVersion} perspectiveRiotId={perspectiveRiotId(root)} variant="full" />
        </div>
        {page.summary && (
          <div className="qv-md-result" data-testid="result-row">
            <MatchRow
              match={page.summary}
              rootPuuid={page.rootPuuid}
              renderActions={() => <ReplayButton matchId={match.matchId} gameVersion={match.gameVersion} variant="compact" />}
            />
          </div>
        )}
      </header>
      <MatchTabBar active={page.tab} onSelect={page.selectTab} />
      {page.tab === "overview" && (
        <MatchOverviewTab match={match} rootPuuid={page.overviewRootPuuid} events={page.timelineEvents} />
      )}
      {page.tab === "graphiques" && <MatchChartsTab teams={match.teams} gameDuration={match.gameDuration} />}
      {page.tab === "build" && (
        <BuildRunesTab matchId={match.matchId} teams={match.teams} selected={page.selectedPlayer} onSelect={page.selectPlayer} />
      )}
      {page.tab === "timeline" && <MatchTimelineTab matchId={match.matchId} teams={match.teams} />}
      <div style={{ height: 48 }} />
    </div>
  );
}
