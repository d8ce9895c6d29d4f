// "APERÇU": highlight cards, objectives per team and the two team blocks.
import { Link } from "react-router";
import type { MatchDetail, ParticipantDetail, TeamDetail } from "../../api/types";
import {
  championIconUrlById,
  championImageUrl,
  positionLabel,
  profileIconUrl,
  useStaticDataVersion,
} from "../../static-data";
import { compactNumber, fixed, perMinute, rounded } from "./format";
import { allParticipants, displayName } from "./model";
import {
  OBJECTIVE_COLUMNS,
  dragonBadgeText,
  dragonSoulName,
  elderKillCount,
  kaynFormLabel,
  killParticipation,
  matchHighlights,
  multiKillBadge,
  multiKillLabel,
  objectiveLeaders,
  participantCs,
  participantKda,
} from "./overview";
import { ItemRow, RankBadge } from "./shared";
import type { TimelineEvent } from "./timelineTypes";

function ChampionPicture({ name, size, alt }: { name: string; size: number; alt: string }) {
  const version = useStaticDataVersion();
  return (
    <span className="ic" style={{ width: size, height: size, display: "inline-block", flex: "none" }}>
      {version && <img src={championImageUrl(version, name)} alt={alt} loading="lazy" />}
    </span>
  );
}

function HighlightCard({ label, value, player, highlighted }: { label: string; value: string; player: ParticipantDetail | null; highlighted?: boolean }) {
  const version = useStaticDataVersion();
  const valueClass = !player ? "faint-text" : highlighted ? "amber-text" : "";
  return (
    <div className={`qv-md-card${highlighted ? " is-highlighted" : ""}`} data-label={label}>
      {player && version && (
        <img
          className="qv-md-card-bg"
          src={championImageUrl(version, player.championName)}
          alt=""
          aria-hidden="true"
          style={{ filter: `saturate(${highlighted ? 1.6 : 0.8})` }}
        />
      )}
      <div className="eyebrow qv-md-card-label">{label}</div>
      <div className={`display qv-md-card-value ${valueClass}`}>{value}</div>
      {player ? (
        <div className="qv-md-card-player">
          <ChampionPicture name={player.championName} size={22} alt={player.championName} />
          <span className="mono qv-md-ellipsis" style={{ maxWidth: 110 }} title={displayName(player)}>
            {displayName(player)}
          </span>
        </div>
      ) : (
        <div className="faint-text mono">aucun</div>
      )}
    </div>
  );
}

export function MatchHighlights({ participants }: { participants: readonly ParticipantDetail[] }) {
  if (participants.length === 0) return null;
  const h = matchHighlights(participants);
  const spree = h.spree && h.spree.largestKillingSpree > 0 ? h.spree : null;
  const multi = h.multi && h.multi.largestMultiKill > 1 ? h.multi : null;
  const crit = h.crit && h.crit.largestCriticalStrike > 0 ? h.crit : null;
  return (
    <div className="qv-md-highlights" aria-label="Faits marquants">
      <HighlightCard label="MVP" value="MVP" player={h.mvp} highlighted />
      <HighlightCard label="Meilleurs DGT" value={h.damage ? compactNumber(h.damage.totalDamageDealtToChampions) : "—"} player={h.damage} />
      <HighlightCard label="Meilleur KDA" value={h.kda ? fixed(participantKda(h.kda), 1) : "—"} player={h.kda} />
      <HighlightCard label="Meilleur CS" value={h.cs ? String(participantCs(h.cs)) : "—"} player={h.cs} />
      <HighlightCard label="Meilleur Or" value={h.gold ? compactNumber(h.gold.goldEarned) : "—"} player={h.gold} />
      <HighlightCard label="Premier sang" value={h.firstBlood ? "FB" : "—"} player={h.firstBlood} />
      <HighlightCard label="Première tour" value={h.firstTower ? "FT" : "—"} player={h.firstTower} />
      <HighlightCard label="Plus longue spree" value={spree ? String(spree.largestKillingSpree) : "—"} player={spree} />
      <HighlightCard label="Plus gros multi" value={multiKillLabel(h.multi?.largestMultiKill ?? 0)} player={multi} />
      <HighlightCard label="Plus gros crit" value={crit ? compactNumber(crit.largestCriticalStrike) : "—"} player={crit} />
    </div>
  );
}

const teamName = (team: TeamDetail) => `Équipe ${team.teamId === 100 ? "bleue" : "rouge"} — ${team.win ? "Victoire" : "Défaite"}`;

function ResultBadge({ win, large }: { win: boolean; large?: boolean }) {
  return (
    <span
      className={`display ${win ? "win-bg" : "loss-bg"}`}
      style={{ padding: large ? "6px 14px" : "4px 10px" }}
      aria-label={win ? "Victoire" : "Défaite"}
    >
      {win ? "✓ VICTOIRE" : "✗ DÉFAITE"}
    </span>
  );
}

function BanStrip({ team }: { team: TeamDetail }) {
  const version = useStaticDataVersion();
  return (
    <span className="qv-md-bans">
      <span className="eyebrow faint-text">BANS</span>
      {team.bans.length === 0 ? (
        <span className="faint-text">—</span>
      ) : (
        team.bans.map((ban, i) => (
          <span key={i} className="ic qv-md-ban" title={`Ban tour ${ban.pickTurn}`}>
            {ban.championId > 0 && version && (
              <img src={championIconUrlById(ban.championId)} alt={`Champion banni tour ${ban.pickTurn}`} loading="lazy" />
            )}
          </span>
        ))
      )}
    </span>
  );
}

function TeamObjectivesCard({ team, leaders, badge }: { team: TeamDetail; leaders: ReturnType<typeof objectiveLeaders>; badge: string | null }) {
  return (
    <section className={`qv-md-objectives tile ${team.win ? "win-border" : "loss-border"}`} aria-label={teamName(team)}>
      <div className="qv-md-objectives-top">
        <ResultBadge win={team.win} />
        <span className="display-cond">ÉQUIPE {team.teamId === 100 ? "BLEUE" : "ROUGE"}</span>
        <span style={{ marginLeft: "auto" }}>
          <BanStrip team={team} />
        </span>
      </div>
      <div className="qv-md-objective-grid">
        {OBJECTIVE_COLUMNS.map(({ label, key }) => (
          <div key={key} className="qv-md-objective" data-objective={label}>
            <div className="display" style={{ fontSize: "var(--text-lg)" }}>
              {team.objectives?.[key]?.kills ?? 0}
              {leaders[key] === team.teamId && (
                <span className="amber-text" role="img" aria-label="en tête" title="En tête">
                  ★
                </span>
              )}
            </div>
            <div className="eyebrow faint-text">{label}</div>
            {key === "dragons" && badge && (
              <div className="eyebrow amber-text qv-md-dragon-badge" style={{ fontWeight: 700 }}>
                {badge}
              </div>
            )}
          </div>
        ))}
      </div>
    </section>
  );
}

export function TeamObjectivesPanel({ teams, events }: { teams: readonly TeamDetail[]; events: readonly TimelineEvent[] | null }) {
  const leaders = objectiveLeaders(teams);
  return (
    <div className="qv-md-objectives-panel">
      {teams.map((team) => (
        <TeamObjectivesCard
          key={team.teamId}
          team={team}
          leaders={leaders}
          badge={dragonBadgeText(dragonSoulName(events, team.teamId), elderKillCount(events, team.teamId))}
        />
      ))}
    </div>
  );
}

function ParticipantRow({ p, team, isRoot, gameDuration }: { p: ParticipantDetail; team: TeamDetail; isRoot: boolean; gameDuration: number }) {
  const version = useStaticDataVersion();
  const badge = multiKillBadge(p);
  const kayn = kaynFormLabel(p);
  const cs = participantCs(p);
  const kp = killParticipation(p);
  const perMin = (count: number) => (gameDuration > 0 ? fixed(perMinute(count, gameDuration), 1) : "0");
  return (
    <div
      className={`qv-md-prow ${team.win ? "win-border" : "loss-border"}${isRoot ? " is-root" : ""}`}
      data-puuid={p.puuid}
      data-root={isRoot ? "true" : undefined}
    >
      <div className="qv-md-prow-champ">
        <ChampionPicture name={p.championName} size={48} alt={`Champion ${p.championName}`} />
        <span className="qv-md-level mono" aria-label={`Niveau ${p.champLevel}`}>
          {p.champLevel}
        </span>
        {badge && (
          <span className="qv-md-multi display-cond" aria-label={`${badge.count} ${badge.label.toLowerCase()} kill`}>
            {badge.label}
          </span>
        )}
      </div>
      <div className="qv-md-prow-id">
        <div className="qv-md-prow-idline">
          {p.profileIcon > 0 && version ? (
            <span className="ic" style={{ width: 18, height: 18 }}>
              <img src={profileIconUrl(version, p.profileIcon)} alt="" loading="lazy" />
            </span>
          ) : (
            <span className="ic" style={{ width: 18, height: 18 }} />
          )}
          {p.gameName && p.tagLine ? (
            <Link
              className={`qv-md-plink${isRoot ? " win-text" : ""}`}
              to={`/p/${encodeURIComponent(p.gameName)}/${encodeURIComponent(p.tagLine)}`}
              aria-label={`Profil de ${p.gameName}#${p.tagLine}`}
            >
              {p.gameName}
              <span className="faint-text" style={{ fontWeight: 400 }}>
                #{p.tagLine}
              </span>
            </Link>
          ) : (
            <span className="mono faint-text qv-md-anon">{p.puuid.slice(0, 12)}…</span>
          )}
          <RankBadge tier={p.tier} division={p.division} leaguePoints={p.leaguePoints} />
        </div>
        <div className="mono dim-text qv-md-ellipsis qv-md-prow-sub">
          {p.championName}
          {kayn && (
            <>
              {" · "}
              <span className={kayn === "SLAYER" ? "win-text" : "loss-text"}>{kayn}</span>
            </>
          )}
          <span className="faint-text"> · {positionLabel(p.position)}</span>
        </div>
      </div>
      <div className="qv-md-prow-combat">
        <div className="mono" style={{ fontSize: "var(--text-md)" }}>
          <span className="win-text">{p.kills}</span>
          <span className="faint-text">/</span>
          <span className="loss-text">{p.deaths}</span>
          <span className="faint-text">/</span>
          {p.assists}
        </div>
        <div style={{ fontSize: "var(--text-xs)" }}>
          {p.deaths === 0 ? (
            <span className="amber-text" style={{ fontWeight: 700 }}>
              PARFAIT
            </span>
          ) : (
            <span className="faint-text">{fixed((p.kills + p.assists) / p.deaths, 2)} KDA</span>
          )}
          {kp !== null && <span className="dim-text" style={{ marginLeft: 6 }}>· {rounded(kp)}% KP</span>}
        </div>
      </div>
      <div className="qv-md-prow-farm mono dim-text">
        <div>
          <span style={{ fontWeight: 600, color: "var(--text)" }}>{cs}</span> CS
          <span className="faint-text"> · {perMin(cs)}/min</span>
        </div>
        <div style={{ fontSize: "var(--text-xs)" }}>
          <span style={{ fontWeight: 600, color: "var(--text)" }}>{p.visionScore}</span> vis
          <span className="faint-text"> · {perMin(p.visionScore)}/min</span>
          {p.controlWardsPlaced > 0 && (
            <span
              className="faint-text"
              title={`${p.controlWardsPlaced} control ward${p.controlWardsPlaced > 1 ? "s" : ""} posées`}
            >
              {" · "}
              {p.controlWardsPlaced} pink
            </span>
          )}
        </div>
      </div>
      <div style={{ justifySelf: "end" }}>
        <ItemRow items={p.items} roleBoundItem={p.roleBoundItem} size={30} />
      </div>
    </div>
  );
}

function MatchTeamBlock({ team, rootPuuid, gameDuration }: { team: TeamDetail; rootPuuid: string | null; gameDuration: number }) {
  return (
    <section className="qv-md-team" aria-label={teamName(team)}>
      <div className="qv-md-team-head">
        <ResultBadge win={team.win} large />
        <h2 className="display-cond" style={{ fontSize: "var(--text-xl)", margin: 0 }}>
          ÉQUIPE {team.teamId === 100 ? "BLEUE" : "ROUGE"}
        </h2>
        <span className="qv-md-rule" />
        <span className="eyebrow">{team.participants.length} JOUEURS</span>
      </div>
      <div className="qv-md-rows">
        {team.participants.map((p) => (
          <ParticipantRow key={p.puuid} p={p} team={team} isRoot={rootPuuid !== null && p.puuid === rootPuuid} gameDuration={gameDuration} />
        ))}
      </div>
    </section>
  );
}

export function MatchOverviewTab({ match, rootPuuid, events }: { match: MatchDetail; rootPuuid: string | null; events: readonly TimelineEvent[] | null }) {
  return (
    <div className="qv-md-overview">
      <div className="qv-md-pad">
        <MatchHighlights participants={allParticipants(match.teams)} />
        <div style={{ height: 16 }} />
        <TeamObjectivesPanel teams={match.teams} events={events} />
      </div>
      {match.teams.map((team) => (
        <MatchTeamBlock key={team.teamId} team={team} rootPuuid={rootPuuid} gameDuration={match.gameDuration} />
      ))}
    </div>
  );
}
