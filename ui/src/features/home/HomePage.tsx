import { useEffect, useRef } from "react";
import { Link } from "react-router";
import { homeErrorText } from "../../api/errors";
import type { CurrentSummonerInfo, PlayerProfile, RecentTarget } from "../../api/types";
import { useProfileByRiotId, useRecentTargets, useSeasons } from "../../cache/profile";
import { useLocalReplays } from "../../cache/replays";
import { SeasonSelect } from "../../cache/season";
import { useCurrentSummoner } from "../../cache/summoner";
import { PageTitle } from "../../kit";
import { profilePath } from "../../riot-id/riotId";
import { formatRelativeTime, formatTier, profileIconUrl, tierColor, useStaticDataVersion } from "../../static-data";
import { MatchRow, TONE_CLASS, useRecentMatches } from "../match-list";
import { homeRateTone, recentWinRate, useDismissedRecents } from "./model";
import { RiotIdInput } from "./RiotIdInput";
import { currentSeason, useHomeForm, type HomeForm } from "./useHomeRefresh";
import "./home.css";

export const RECENT_PROFILES_LIMIT = 6;
export const RECENT_MATCHES_LIMIT = 5;
const SOLO = "RANKED_SOLO_5x5";

function ErrorBlock({ text, onRetry }: { text: string; onRetry: () => void }) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => box.current?.focus(), [text]);
  return (
    <div ref={box} className="qv-home-error tile" role="alert" tabIndex={-1}>
      <span className="loss-text mono">✗ {homeErrorText(text)}</span>
      <button type="button" className="qv-button-outline mono focus-ring" onClick={onRetry}>
        ↻ Réessayer
      </button>
    </div>
  );
}

function RefreshForm({ home, withTip }: { home: HomeForm; withTip: boolean }) {
  const { form } = home;
  return (
    <>
      <form
        className="tile qv-home-form"
        onSubmit={(e) => {
          e.preventDefault();
          home.submit();
        }}
      >
        <div className="qv-home-fields">
          <label className="qv-field">
            <span className="eyebrow">Riot ID</span>
            <RiotIdInput name={form.name} tag={form.tag} onChange={home.setRiotId} />
          </label>
          <label className="qv-field">
            <span className="eyebrow">Saison</span>
            <SeasonSelect value={form.seasonCode} onChange={home.setSeasonCode} includeAll={false} currentSuffix=" · en cours" label="Saison" />
          </label>
          <button
            type="submit"
            className="qv-button-primary mono focus-ring qv-home-submit"
            disabled={!home.valid || home.running}
            aria-label={home.running ? "Indexation en cours" : "Lancer l'indexation"}
          >
            ▶ {home.running ? "INDEXATION…" : "INDEXER"}
          </button>
        </div>
        {withTip && (
          <p className="mono qv-home-tip">
            <span className="dim-text">Astuce</span>
            <span className="faint-text"> — ouvre le client League, Quorvane détectera ton compte automatiquement.</span>
          </p>
        )}
      </form>
      {home.error !== null && <ErrorBlock text={home.error} onRetry={home.retry} />}
    </>
  );
}

function RecentProfiles() {
  const recents = useRecentTargets(RECENT_PROFILES_LIMIT);
  const { dismissed, dismiss } = useDismissedRecents();
  // A failed request counts as an empty list.
  const all: RecentTarget[] = recents.data ?? [];
  const visible = all.filter((r) => !dismissed.has(r.puuid));
  if (visible.length === 0) return null;
  return (
    <section className="qv-home-section" aria-labelledby="home-recents">
      <div className="qv-home-heading">
        <h2 id="home-recents" className="eyebrow">
          PROFILS RÉCENTS
        </h2>
        <button
          type="button"
          className="qv-home-clear mono focus-ring"
          aria-label="Effacer l'historique des profils récents"
          onClick={() => dismiss(all.map((r) => r.puuid))}
        >
          Effacer
        </button>
      </div>
      <div className="qv-home-recents">
        {visible.map((r) => {
          const wr = recentWinRate(r.wins, r.losses);
          return (
            <Link
              key={r.puuid}
              className="tile qv-home-recent focus-ring"
              to={profilePath(r.gameName, r.tagLine)}
              aria-label={`Ouvrir le profil ${r.gameName}#${r.tagLine}`}
            >
              <span className="display-cond">
                {r.gameName.toUpperCase()}
                <span className="faint-text">#{r.tagLine}</span>
              </span>
              {r.gamesIndexed > 0 ? (
                <span className="mono qv-home-recent-line">
                  {r.soloRank && (
                    <span>
                      <span style={{ color: tierColor(r.soloRank.tier) }}>{formatTier(r.soloRank.tier, r.soloRank.division)}</span>
                      {" · "}
                      {r.soloRank.leaguePoints} LP
                    </span>
                  )}
                  <span>
                    {r.gamesIndexed} parties · <span className={TONE_CLASS[wr.tone]} data-tone={wr.tone}>{wr.percent}% WR</span>
                  </span>
                  {!r.soloRank && <span className="faint-text">{formatRelativeTime(r.lastCrawledAt)}</span>}
                </span>
              ) : (
                <span className="mono faint-text">aucune partie indexée</span>
              )}
            </Link>
          );
        })}
      </div>
    </section>
  );
}

function RankSummary({ profile }: { profile: PlayerProfile }) {
  const solo = profile.ranks.find((r) => r.queueType === SOLO);
  const a = profile.aggregate;
  const exact = a.gamesCount > 0 ? (a.wins * 100) / a.gamesCount : 0;
  return (
    <div className="qv-home-rank mono" data-testid="rank-summary">
      {solo ? (
        <span className="display" style={{ color: tierColor(solo.tier) }}>
          {formatTier(solo.tier, solo.division)} {solo.leaguePoints} LP
        </span>
      ) : (
        <span className="display faint-text">NON CLASSÉ</span>
      )}
      {a.gamesCount > 0 ? (
        <span data-testid="rank-record">
          {a.wins}V {a.losses}D · <span className={TONE_CLASS[homeRateTone(exact)]}>{Math.round(exact)}% WR</span> ·{" "}
          {a.gamesCount} parties
        </span>
      ) : (
        <span className="dim-text">Aucune partie indexée sur cette saison</span>
      )}
    </div>
  );
}

function FirstVisit({ home }: { home: HomeForm }) {
  return (
    <div className="qv-home qv-home-first">
      <div className="eyebrow-cyan">● PREMIÈRE VISITE</div>
      <PageTitle>
        INDEXE TON
        <br />
        <span className="win-text">PROFIL.</span>
      </PageTitle>
      <p className="dim-text qv-home-lede">
        Donne un Riot ID pour démarrer. L'index s'actualise en incrémental — seules les nouvelles parties sont téléchargées.
      </p>
      <RefreshForm home={home} withTip />
      <RecentProfiles />
    </div>
  );
}

interface DashboardProps {
  summoner: CurrentSummonerInfo;
  home: HomeForm;
  currentCode: string | null;
  currentLabel: string | null;
}

function Dashboard({ summoner: s, home, currentCode, currentLabel }: DashboardProps) {
  const version = useStaticDataVersion();
  const { replays } = useLocalReplays();
  const profileQuery = useProfileByRiotId(`${s.gameName}#${s.tagLine.toUpperCase()}`, currentCode);
  const profile = profileQuery.data;
  const recent = useRecentMatches(profile?.puuid, currentCode, RECENT_MATCHES_LIMIT);
  const myProfile = profilePath(s.gameName, s.tagLine);

  return (
    <div className="qv-home qv-home-dashboard">
      <section className="tile qv-home-card" aria-label="Mon compte">
        <div className="qv-home-card-top">
          <span className="qv-home-icon">
            {version && <img src={profileIconUrl(version, s.profileIconId)} alt="" width={80} height={80} />}
          </span>
          <div>
            <div className="display qv-home-name">
              {s.gameName.toUpperCase()}
              <span className="faint-text">#{s.tagLine}</span>
            </div>
            <div className="mono dim-text">
              Niveau {s.summonerLevel}
              {currentLabel ? ` · ${currentLabel}` : ""}
            </div>
          </div>
          {profile && (
            <Link className="qv-home-my-profile eyebrow-cyan focus-ring" to={myProfile} aria-label={`Ouvrir le profil complet de ${s.gameName}`}>
              Mon profil →
            </Link>
          )}
        </div>
        <div className="qv-home-card-bottom">
          {profileQuery.isPending ? (
            <span className="dim-text">Chargement du profil…</span>
          ) : profile ? (
            <RankSummary profile={profile} />
          ) : (
            <div className="qv-home-prompt">
              <p className="dim-text">
                Profil pas encore indexé sur cette saison. Une seule action pour récupérer ton rang, ta WR et tes dernières parties.
              </p>
              <button
                type="button"
                className="qv-button-primary mono focus-ring"
                disabled={home.running}
                aria-label="Indexer mon profil maintenant"
                onClick={home.indexOwn}
              >
                ▶ {home.running ? "INDEXATION…" : "INDEXER MON PROFIL"}
              </button>
            </div>
          )}
        </div>
      </section>

      <section className="qv-home-section" aria-labelledby="home-tools">
        <h2 id="home-tools" className="eyebrow">
          TES OUTILS
        </h2>
        <div className="qv-home-tools">
          <Link className="tile qv-home-tool focus-ring" to="/me/replays" aria-label={`Ouvrir les replays (${replays.length} sur disque)`}>
            <span className="display-cond">Replays</span>
            <span className="dim-text">Bibliothèque locale, visionnage et nettoyage</span>
            <span className="win-text mono">{replays.length > 0 ? `${replays.length} sur disque` : "Aucun replay téléchargé"}</span>
          </Link>
          <Link className="tile qv-home-tool focus-ring" to="/me/studio" aria-label="Ouvrir le Studio">
            <span className="display-cond">Studio</span>
            <span className="dim-text">Capture vidéo, clips d'events et montage</span>
          </Link>
          <Link className="tile qv-home-tool focus-ring" to="/me/overlay" aria-label="Ouvrir l'overlay live">
            <span className="display-cond">Overlay</span>
            <span className="dim-text">Affichage live in-game</span>
          </Link>
        </div>
      </section>

      <section className="qv-home-section" aria-labelledby="home-matches">
        <div className="qv-home-heading">
          <h2 id="home-matches" className="eyebrow">
            DERNIÈRES PARTIES
          </h2>
          <Link className="eyebrow-cyan focus-ring" to={myProfile}>
            Tout voir →
          </Link>
        </div>
        {recent.loading ? (
          <span className="dim-text">Chargement…</span>
        ) : recent.matches.length === 0 ? (
          <div className="tile qv-home-empty">
            <div className="display-cond">AUCUNE PARTIE INDEXÉE</div>
            <p className="dim-text">Lance une partie SoloQ — elle apparaîtra ici au prochain refresh.</p>
          </div>
        ) : (
          <div className="qv-home-matches">
            {recent.matches.map((m) => (
              <MatchRow key={m.matchId} match={m} rootPuuid={profile?.puuid} />
            ))}
          </div>
        )}
      </section>

      <section className="qv-home-section" aria-labelledby="home-explore">
        <h2 id="home-explore" className="eyebrow">
          EXPLORER UN AUTRE PROFIL
        </h2>
        <RefreshForm home={home} withTip={false} />
      </section>

      <RecentProfiles />
    </div>
  );
}

export function HomePage() {
  const seasons = useSeasons();
  const current = currentSeason(seasons);
  const { summoner } = useCurrentSummoner();
  const home = useHomeForm(summoner, current?.code ?? null);
  return summoner ? (
    <Dashboard summoner={summoner} home={home} currentCode={current?.code ?? null} currentLabel={current?.label ?? null} />
  ) : (
    <FirstVisit home={home} />
  );
}
