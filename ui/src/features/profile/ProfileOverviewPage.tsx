import { Link, useNavigate } from "react-router";
import { failureText, profileErrorText } from "../../api/errors";
import { useReplayRowActions } from "../../cache/ReplayButton";
import { SeasonSelect } from "../../cache/season";
import { MatchList } from "../match-list";
import { LiveGameBanner } from "./LiveGameBanner";
import { championHref, championsHref, formatUpdatedAgo, historyHref } from "./model";
import { ProfileHeader, ProfileSection, ProfileSkeleton, RoleFilter, SeasonKpis, SkeletonGrid, TopChampionsBlock } from "./parts";
import { ProfileTabs } from "./ProfileTabs";
import { useProfileOverview } from "./useProfileOverview";
import "./profile.css";

export function ProfileOverviewPage() {
  const o = useProfileOverview();
  const navigate = useNavigate();
  const { profile, profileQuery } = o;
  const ownName = profile?.gameName;
  const ownTag = profile?.tagLine;
  const rowActions = useReplayRowActions(ownName, ownTag);

  if (profileQuery.isPending && !profile) return <ProfileSkeleton />;

  const error = profileQuery.error != null ? failureText(profileQuery.error) : o.refreshError;
  if (error !== null || !profile) {
    return (
      <div className="qv-profile">
        <div className="tile qv-profile-error" role="alert">
          <div className="display loss-text">{error !== null ? "ERREUR." : "INTROUVABLE."}</div>
          <p className="dim-text">{error !== null ? profileErrorText(error) : "Aucun profil trouvé."}</p>
          <div className="qv-profile-error-actions">
            <button
              type="button"
              className="qv-button-primary mono focus-ring"
              disabled={o.crawling}
              aria-label={o.crawling ? "Indexation en cours" : "Lancer une indexation complète"}
              onClick={() => void o.recrawl()}
            >
              ▶ {o.crawling ? "INDEXATION…" : "LANCER INDEXATION"}
            </button>
            <button type="button" className="qv-button-outline mono focus-ring" onClick={() => navigate(-1)}>
              ← RETOUR
            </button>
          </div>
        </div>
      </div>
    );
  }

  const name = o.gameName;
  const tag = o.tagLine;
  const refreshName = o.crawling ? "Indexation en cours" : o.neverCrawled ? "Lancer une indexation complète" : "Rafraîchir les données";
  const refreshText = o.crawling ? "INDEXATION…" : o.neverCrawled ? "INDEXATION COMPLÈTE" : "ACTUALISER";

  return (
    <div className="qv-profile-page">
      <ProfileTabs gameName={profile.gameName} tagLine={profile.tagLine} />
      <div className="qv-profile">
        {o.neverCrawled ? (
          <div className="qv-partial" role="note">
            <div className="eyebrow-cyan">PROFIL PARTIEL</div>
            <p className="dim-text">
              Ce joueur n'a pas encore été indexé. Les stats viennent uniquement des matchs joués avec ton compte racine.
            </p>
          </div>
        ) : (
          <LiveGameBanner puuid={profile.puuid} />
        )}
        <ProfileHeader profile={profile} seasonLabel={o.seasonLabel} />
        <div className="qv-season-row">
          <span className="eyebrow">SAISON</span>
          <SeasonSelect
            value={o.selectorValue}
            onChange={(v) => o.setSeasonCode(v === "all" ? null : v)}
            currentSuffix=" · EN COURS"
            label="Saison"
          />
          <span className="qv-season-row-right">
            {profile.lastCrawledAt !== null && (
              <span className="mono faint-text">MIS À JOUR IL Y A {formatUpdatedAgo(profile.lastCrawledAt)}</span>
            )}
            <button
              type="button"
              className="qv-button-outline mono focus-ring"
              disabled={o.crawling}
              aria-label={refreshName}
              onClick={() => void o.recrawl()}
            >
              {o.neverCrawled ? "▶" : "↻"} {refreshText}
            </button>
          </span>
        </div>
        <ProfileSection
          id="01"
          title="Statistiques de saison"
          right={<RoleFilter roles={o.roles} selected={o.role} onSelect={o.setRole} />}
        >
          {o.kpiAggregate && <SeasonKpis aggregate={o.kpiAggregate} killParticipation={o.kpiKillParticipation} />}
        </ProfileSection>
        <ProfileSection id="02" title="Meilleurs champions">
          {o.champions.data ? (
            <TopChampionsBlock
              stats={o.champions.data}
              link={championsHref(name, tag, o.selectorValue)}
              championsPlayed={profile.championsPlayed}
              championLink={(id) => championHref(name, tag, id, o.selectorValue)}
            />
          ) : (
            <SkeletonGrid columns={5} height={220} />
          )}
        </ProfileSection>
        <ProfileSection id="03" title="Historique des parties" kicker="HISTORIQUE">
          <MatchList
            puuid={profile.puuid}
            seasonCode={o.seasonCode}
            filterDay={null}
            renderRowActions={rowActions}
          />
          {o.refetching && <div className="mono eyebrow-cyan qv-refetching">ACTUALISATION…</div>}
          <Link
            className="tile qv-history-link focus-ring"
            to={historyHref(name, tag, o.selectorValue)}
            aria-label="Voir tout l'historique : filtres, comparaison, heatmap"
          >
            <span className="win-text">Voir tout l'historique</span>
            <span className="faint-text">· filtres, comparaison, heatmap</span>
          </Link>
        </ProfileSection>
        <div style={{ height: 48 }} />
      </div>
    </div>
  );
}
