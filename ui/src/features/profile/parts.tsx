import type { ReactNode } from "react";
import { Link } from "react-router";
import type { AggregateStats, ChampionStat, PlayerProfile, RoleStat } from "../../api/types";
import { BigNumber, SectionTitle } from "../../kit";
import {
  ChampionStatsTable,
  RankTile,
  positionIconUrl,
  positionLabel,
  profileIconUrl,
  useStaticDataVersion,
} from "../../static-data";
import { ALL_ROLES, seasonKpiTiles, sortRoles } from "./model";

export function ProfileHeader({ profile: p, seasonLabel }: { profile: PlayerProfile; seasonLabel: string }) {
  const version = useStaticDataVersion();
  const solo = p.ranks.find((r) => r.queueType === "RANKED_SOLO_5x5") ?? null;
  return (
    <section className="qv-ph stripe-bg" aria-label={`Profil de ${p.gameName}#${p.tagLine}`}>
      <div className="qv-ph-icon">
        {version && <img src={profileIconUrl(version, p.profileIconId)} alt={`Icône de profil de ${p.gameName}`} width={130} height={130} />}
        <span className="qv-ph-level mono" aria-label={`Niveau d'invocateur ${p.summonerLevel}`}>
          LVL {p.summonerLevel}
        </span>
      </div>
      <div className="qv-ph-body">
        <div className="eyebrow-cyan" data-testid="profile-caption">
          {seasonLabel.toUpperCase()} · {p.region.toUpperCase()} · INDEXÉ EN DIRECT
        </div>
        <h1 className="display qv-ph-name">
          {p.gameName.toUpperCase()}
          <span className="faint-text">#{p.tagLine}</span>
        </h1>
        {p.masteryScore > 0 && <div className="mono dim-text">{p.masteryScore.toLocaleString()} MAÎTRISE</div>}
        <div className="qv-ph-rank">
          <RankTile rank={solo} />
        </div>
      </div>
    </section>
  );
}

export function SeasonKpis({ aggregate, killParticipation }: { aggregate: AggregateStats; killParticipation: number | null | undefined }) {
  return (
    <div className="qv-kpis">
      {seasonKpiTiles(aggregate, killParticipation).map((t) => (
        <div key={t.label} className="qv-kpi" data-kpi={t.label}>
          <div className="eyebrow">{t.label}</div>
          <BigNumber>
            <span data-value>{t.value}</span>
            {t.suffix && <span className="qv-kpi-suffix">{t.suffix}</span>}
          </BigNumber>
          {t.hint && <div className="mono qv-kpi-hint">{t.hint}</div>}
        </div>
      ))}
    </div>
  );
}

export function RoleFilter({ roles, selected, onSelect }: { roles: RoleStat[]; selected: string; onSelect: (role: string) => void }) {
  if (roles.length === 0) return null;
  return (
    <div className="qv-roles" role="group" aria-label="Filtrer les statistiques par rôle">
      <button
        type="button"
        className="qv-role mono focus-ring"
        title="Tous les rôles"
        aria-label="Tous les rôles"
        aria-pressed={selected === ALL_ROLES}
        onClick={() => onSelect(ALL_ROLES)}
      >
        Tous
      </button>
      {sortRoles(roles).map((r) => {
        const position = r.position.toUpperCase();
        const name = `${positionLabel(position).toUpperCase()} (${r.games} parties)`;
        const icon = positionIconUrl(position);
        return (
          <button
            key={position}
            type="button"
            className="qv-role mono focus-ring"
            title={name}
            aria-label={name}
            aria-pressed={selected === position}
            data-role={position}
            onClick={() => onSelect(position)}
          >
            {icon ? <img src={icon} alt="" width={18} height={18} /> : positionLabel(position).toUpperCase()}
          </button>
        );
      })}
    </div>
  );
}

export function TopChampionsBlock({
  stats,
  link,
  championsPlayed,
  championLink,
}: {
  stats: ChampionStat[];
  link: string;
  championsPlayed: number;
  championLink: (championId: number) => string;
}) {
  if (stats.length === 0) {
    return (
      <Link className="tile qv-top-empty focus-ring" to={link}>
        <span className="display-cond">AUCUN CHAMPION POUR LE MOMENT.</span>
        <span className="eyebrow-cyan">VOIR LE DÉTAIL →</span>
      </Link>
    );
  }
  return (
    <ChampionStatsTable
      stats={stats.slice(0, 5)}
      championHref={championLink}
      seeAll={{ href: link, label: `VOIR TOUT ${championsPlayed}` }}
    />
  );
}

export function ProfileSection({
  id,
  title,
  kicker,
  right,
  children,
}: {
  id: string;
  title: string;
  kicker?: string;
  right?: ReactNode;
  children?: ReactNode;
}) {
  const headingId = `profile-section-${id}`;
  return (
    <section className="qv-section" aria-labelledby={headingId}>
      <header className="qv-section-head">
        <span className="mono qv-section-number" aria-hidden="true">
          {id}
        </span>
        <SectionTitle id={headingId}>{title}</SectionTitle>
        {kicker && <span className="mono faint-text">// {kicker}</span>}
        {right && <span className="qv-section-right">{right}</span>}
      </header>
      {children}
    </section>
  );
}

export function SkeletonGrid({ columns, height, rows = 1 }: { columns: number; height: number; rows?: number }) {
  return (
    <div className="qv-skeleton-grid" role="status" aria-label="Chargement des données…">
      {Array.from({ length: rows }, (_, r) => (
        <div key={r} className="qv-skeleton-row" style={{ gridTemplateColumns: `repeat(${columns}, 1fr)` }}>
          {Array.from({ length: columns }, (_, c) => (
            <div key={c} className="skeleton" style={{ height }} />
          ))}
        </div>
      ))}
      <span className="sr-only">Chargement…</span>
    </div>
  );
}

const Bar = ({ w, h }: { w: number; h: number }) => <div className="skeleton" style={{ width: w, height: h }} />;

export function ProfileSkeleton() {
  return (
    <div className="qv-profile" role="status" aria-label="Chargement du profil">
      <span className="sr-only">Chargement du profil…</span>
      <div className="qv-skeleton-tabs">
        <Bar w={180} h={18} />
        <Bar w={80} h={18} />
        <Bar w={80} h={18} />
        <Bar w={80} h={18} />
      </div>
      <div className="qv-ph">
        <Bar w={130} h={130} />
        <div className="qv-ph-body">
          <Bar w={180} h={14} />
          <Bar w={420} h={70} />
          <Bar w={320} h={16} />
          <div className="qv-skeleton-tiles">
            <Bar w={200} h={80} />
            <Bar w={200} h={80} />
          </div>
        </div>
      </div>
      <SkeletonGrid columns={6} height={120} />
      <SkeletonGrid columns={5} height={120} />
      <SkeletonGrid columns={5} height={220} />
      <SkeletonGrid columns={1} height={80} rows={6} />
    </div>
  );
}
