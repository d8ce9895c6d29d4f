// "BUILD & RUNES": one player at a time, chosen in the picker and kept in
// the address.
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import type { CompleteRunes, ParticipantDetail, TeamDetail } from "../../api/types";
import { Icon, Tooltip } from "../../kit";
import {
  championImageUrl,
  findRune,
  itemIconUrl,
  pingIconUrl,
  positionLabel,
  profileIconUrl,
  spellImageUrl,
  statShardIconUrl,
  summonerSpellIconUrl,
  useChampionSpells,
  useMatchTimeline,
  useRunes,
  useStaticDataVersion,
  type RuneMap,
} from "../../static-data";
import {
  GRID_LEVELS,
  PING_KINDS,
  SKILL_COLORS,
  SKILL_LETTERS,
  STAT_SHARDS,
  buildPurchaseGroups,
  gridKeyMove,
  pingTotal,
  skillRanks,
  type GridPosition,
  type PingKind,
} from "./build";
import { formatGameTime } from "./format";
import { allParticipants } from "./model";
import { ItemRow, RankBadge } from "./shared";
import { timelineParticipants, type TimelineParticipant } from "./timelineTypes";

function useBuildTabData(matchId: string, teams: readonly TeamDetail[], selected: string | null) {
  const participants = allParticipants(teams);
  const current = participants.find((p) => p.puuid === selected) ?? participants[0] ?? null;
  const timeline = useMatchTimeline(matchId);
  const entry = timeline.data && current ? (timelineParticipants(timeline.data).find((t) => t.puuid === current.puuid) ?? null) : null;
  return { participants, current, timeline, entry };
}

function PlayerPicker({ teams, current, onSelect }: { teams: readonly TeamDetail[]; current: ParticipantDetail; onSelect: (puuid: string) => void }) {
  const version = useStaticDataVersion();
  return (
    <div className="qv-md-picker">
      {teams.map((team, ti) => (
        <span key={team.teamId} style={{ display: "contents" }}>
          {ti === 1 && <span className="qv-md-picker-rule" aria-hidden="true" />}
          {team.participants.map((p) => {
            const name = p.gameName || p.championName;
            const chosen = p.puuid === current.puuid;
            return (
              <button
                key={p.puuid}
                type="button"
                className={`qv-md-pick focus-ring${chosen ? " is-chosen" : ""}`}
                style={{ borderColor: chosen ? "var(--cyan)" : team.win ? "rgba(0,217,255,0.25)" : "rgba(255,46,165,0.25)" }}
                aria-pressed={chosen}
                aria-label={`Sélectionner ${name} (${p.championName})`}
                title={`${name} — ${p.championName}`}
                onClick={() => onSelect(p.puuid)}
              >
                <span className="ic" style={{ width: 38, height: 38 }}>
                  {version && <img src={championImageUrl(version, p.championName)} alt={`Champion ${p.championName}`} loading="lazy" />}
                </span>
                <span className={`mono qv-md-ellipsis ${chosen ? "win-text" : "dim-text"}`} style={{ maxWidth: 64, fontSize: "var(--text-xs)" }}>
                  {name}
                </span>
              </button>
            );
          })}
        </span>
      ))}
    </div>
  );
}

function RuneStyleHeader({ label, styleId, runes }: { label: string; styleId: number; runes: RuneMap | null }) {
  const style = findRune(runes, styleId);
  return (
    <div className="qv-md-rune-style">
      <span className="ic" style={{ width: 28, height: 28, display: "grid", placeItems: "center" }}>
        {style && <img src={style.iconUrl} alt="" style={{ width: 24, height: 24 }} loading="lazy" />}
      </span>
      <span>
        <div className="eyebrow">{label.toUpperCase()}</div>
        <div className="mono">{style ? style.name : "—"}</div>
      </span>
    </div>
  );
}

function RuneLine({ id, large, runes }: { id: number; large: boolean; runes: RuneMap | null }) {
  const rune = findRune(runes, id);
  const box = large ? 32 : 22;
  return (
    <div className="qv-md-rune-line">
      <span className="ic" style={{ width: box, height: box, display: "grid", placeItems: "center" }}>
        {rune && <img src={rune.iconUrl} alt={rune.name} style={{ width: box - 4, height: box - 4 }} loading="lazy" />}
      </span>
      <span className={large ? "" : "dim-text"} style={large ? { fontWeight: 600, fontSize: "var(--text-sm)" } : { fontSize: "var(--text-xs)" }}>
        {rune ? rune.name : `#${id}`}
      </span>
    </div>
  );
}

function StatShard({ id }: { id: number }) {
  const shard = STAT_SHARDS[id];
  const name = shard ? shard.name : `Shard #${id}`;
  return (
    <Tooltip label={name}>
      <span className="ic focus-ring qv-md-shard" tabIndex={0} role="img" aria-label={name}>
        {shard && <img src={statShardIconUrl(shard.icon)} alt="" style={{ width: 20, height: 20 }} loading="lazy" />}
      </span>
    </Tooltip>
  );
}

function RunesSection({ runes: page }: { runes: CompleteRunes | null }) {
  const runes = useRunes();
  if (!page) return <p className="faint-text mono qv-md-section-note">Runes indisponibles (perks vides dans Match-V5).</p>;
  return (
    <section className="qv-md-section" aria-label="Runes">
      <div className="eyebrow faint-text qv-md-section-title">RUNES</div>
      <div className="qv-md-runes">
        <div>
          <RuneStyleHeader label="Primaire" styleId={page.primaryStyle} runes={runes} />
          <div className="qv-md-rune-lines">
            {page.primaryPerks.map((id, i) => (
              <RuneLine key={i} id={id} large={i === 0} runes={runes} />
            ))}
          </div>
        </div>
        <div>
          <RuneStyleHeader label="Secondaire" styleId={page.subStyle} runes={runes} />
          <div className="qv-md-rune-lines">
            {page.subPerks.map((id, i) => (
              <RuneLine key={i} id={id} large={false} runes={runes} />
            ))}
          </div>
          <div className="eyebrow" style={{ marginTop: 16, marginBottom: 8 }}>
            FRAGMENTS DE STATS
          </div>
          <div style={{ display: "flex", gap: 6 }}>
            <StatShard id={page.statOffense} />
            <StatShard id={page.statFlex} />
            <StatShard id={page.statDefense} />
          </div>
        </div>
      </div>
    </section>
  );
}

type TimelineState = ReturnType<typeof useMatchTimeline>;

function TimelineSection({ title, timeline, entry, children }: { title: string; timeline: TimelineState; entry: TimelineParticipant | null; children: (entry: TimelineParticipant) => ReactNode }) {
  return (
    <section className="qv-md-section" aria-label={title}>
      <div className="eyebrow faint-text qv-md-section-title">{title}</div>
      {timeline.loading ? (
        <p className="mono faint-text">Chargement de la timeline…</p>
      ) : timeline.error ? (
        <p className="mono loss-text">Erreur timeline : {timeline.error}</p>
      ) : entry ? (
        children(entry)
      ) : null}
    </section>
  );
}

function BuildOrder({ entry }: { entry: TimelineParticipant }) {
  const version = useStaticDataVersion();
  const groups = buildPurchaseGroups(entry.itemEvents ?? []);
  if (groups.length === 0) return <p className="mono dim-text" style={{ margin: "10px 0" }}>Aucun achat enregistré.</p>;
  return (
    <div className="qv-md-build">
      {groups.map((g, gi) => {
        const at = formatGameTime(g.firstMs);
        return (
          <span key={gi} style={{ display: "contents" }}>
            <div className="qv-md-build-group" data-first={at}>
              <span className="mono dim-text" style={{ fontSize: "var(--text-xs)" }}>
                {at}
              </span>
              <span style={{ display: "flex", gap: 3 }}>
                {g.items.map((item, ii) => {
                  const label = `Item ${item.itemId} acheté à ${at}`;
                  return (
                    <Tooltip key={ii} label={label}>
                      <span className="focus-ring qv-md-build-item" tabIndex={0} role="img" aria-label={label}>
                        {item.itemId > 0 && version && <img src={itemIconUrl(version, item.itemId)} alt="" loading="lazy" />}
                      </span>
                    </Tooltip>
                  );
                })}
              </span>
            </div>
            {gi < groups.length - 1 && (
              <span className="faint-text qv-md-build-arrow" aria-hidden="true">
                →
              </span>
            )}
          </span>
        );
      })}
    </div>
  );
}

function AbilityIcon({ championName, slot, size = 32 }: { championName: string; slot: number; size?: number }) {
  const version = useStaticDataVersion();
  const spells = useChampionSpells(championName);
  // The failure belongs to one image: the icon is reused when another
  // player is chosen, and that player's image deserves its own try.
  const [failedSrc, setFailedSrc] = useState<string | null>(null);
  const letter = SKILL_LETTERS[slot - 1];
  const id = spells?.spellIds[slot - 1];
  const box = { width: size, height: size, position: "relative" as const, border: "1px solid var(--line-strong)" };
  const src = version && id ? spellImageUrl(version, id) : null;
  if (src && src !== failedSrc) {
    return (
      <span className="ic qv-md-ability" style={box}>
        <img src={src} alt={`${championName} ${letter}`} loading="lazy" onError={() => setFailedSrc(src)} />
        <span className="qv-md-ability-letter display-cond" aria-hidden="true">
          {letter}
        </span>
      </span>
    );
  }
  return (
    <span
      className="ic display-cond win-text"
      role="img"
      aria-label={`${championName} ${letter}`}
      style={{ ...box, display: "grid", placeItems: "center", fontSize: size * 0.45 }}
    >
      {letter}
    </span>
  );
}

function SkillOrderGrid({ entry, championName, pos, setPos }: { entry: TimelineParticipant; championName: string; pos: GridPosition; setPos: (p: GridPosition) => void }) {
  const ranks = skillRanks(entry.skillLevels ?? []);
  const cells = useRef<(HTMLSpanElement | null)[]>([]);
  const moved = useRef(false);
  useEffect(() => {
    if (!moved.current) return;
    moved.current = false;
    cells.current[pos.row * GRID_LEVELS + pos.col]?.focus();
  }, [pos]);
  const onKeyDown = (e: KeyboardEvent) => {
    const next = gridKeyMove(pos, e.key);
    if (!next) return;
    e.preventDefault();
    if (next.row !== pos.row || next.col !== pos.col) {
      moved.current = true;
      setPos(next);
    }
  };
  return (
    <section className="qv-md-skills" aria-label="Ordre des compétences">
      <div role="grid" onKeyDown={onKeyDown} className="qv-md-skill-grid">
        <div role="row" className="qv-md-skill-row">
          <span role="columnheader" />
          {Array.from({ length: GRID_LEVELS }, (_, i) => (
            <span key={i} role="columnheader" className="mono dim-text qv-md-skill-head">
              {i + 1}
            </span>
          ))}
        </div>
        {SKILL_LETTERS.map((letter, row) => (
          <div key={letter} role="row" className="qv-md-skill-row">
            <span role="rowheader">
              <AbilityIcon championName={championName} slot={row + 1} size={30} />
            </span>
            {ranks[row].map((rank, col) => {
              const name = `Niveau ${col + 1}, ${letter} ${rank > 0 ? `appris (rang ${rank})` : "non appris"}`;
              return (
                <span
                  key={col}
                  ref={(el) => {
                    cells.current[row * GRID_LEVELS + col] = el;
                  }}
                  role="gridcell"
                  aria-label={name}
                  tabIndex={pos.row === row && pos.col === col ? 0 : -1}
                  className="qv-md-skill-cell mono focus-ring"
                  style={rank > 0 ? { border: `2px solid ${SKILL_COLORS[row]}`, color: SKILL_COLORS[row], fontWeight: 700 } : undefined}
                >
                  {rank > 0 ? rank : ""}
                </span>
              );
            })}
          </div>
        ))}
      </div>
      <div className="qv-md-skill-legend">
        {SKILL_LETTERS.map((letter, i) => (
          <span key={letter} className="dim-text">
            <span className="qv-md-skill-swatch" style={{ borderColor: SKILL_COLORS[i] }} />
            {letter}
          </span>
        ))}
      </div>
    </section>
  );
}

function SpellCastsSection({ p }: { p: ParticipantDetail }) {
  const version = useStaticDataVersion();
  const casts = [p.spell1Casts, p.spell2Casts, p.spell3Casts, p.spell4Casts];
  const summoners = [
    [p.summonerSpells?.[0], p.summoner1Casts],
    [p.summonerSpells?.[1], p.summoner2Casts],
  ] as const;
  return (
    <section className="qv-md-section" aria-label="Sorts">
      <div className="eyebrow faint-text qv-md-section-title">SORTS</div>
      <div className="qv-md-casts">
        <div>
          <div className="eyebrow">COMPÉTENCES (CASTS)</div>
          <div style={{ display: "flex", gap: 8 }}>
            {casts.map((count, i) => (
              <span key={i} className="qv-md-cast">
                <AbilityIcon championName={p.championName} slot={i + 1} size={36} />
                <span className="mono">{count}</span>
              </span>
            ))}
          </div>
        </div>
        <div>
          <div className="eyebrow">SUMMONERS (CASTS)</div>
          <div style={{ display: "flex", gap: 14 }}>
            {summoners.map(([id, count], i) => {
              const src = version ? summonerSpellIconUrl(version, id) : null;
              return (
                <span key={i} className="qv-md-cast">
                  <span className="ic" style={{ width: 36, height: 36, border: "1px solid var(--line-strong)" }}>
                    {src && <img src={src} alt={`Summoner spell ${id}`} loading="lazy" />}
                  </span>
                  <span className="mono">{count}</span>
                </span>
              );
            })}
          </div>
        </div>
      </div>
    </section>
  );
}

function PingIcon({ kind }: { kind: PingKind }) {
  const [failed, setFailed] = useState(false);
  if (failed) {
    return (
      <span aria-hidden="true" className="qv-md-ping-glyph" style={{ color: `var(--${kind.color})` }}>
        {kind.mark ? <Icon name={kind.mark} size={16} /> : kind.glyph}
      </span>
    );
  }
  return <img src={pingIconUrl(kind.icon)} alt="" width={22} height={22} loading="lazy" style={{ objectFit: "contain" }} onError={() => setFailed(true)} />;
}

function PingsPanel({ p }: { p: ParticipantDetail }) {
  return (
    <section className="qv-md-section" aria-label="Pings">
      <div className="qv-md-pings-head">
        <span className="eyebrow faint-text">PINGS</span>
        <span className="mono faint-text" style={{ fontSize: "var(--text-xs)" }} title="Total des pings envoyés par ce joueur">
          {pingTotal(p.pings)} au total
        </span>
      </div>
      <div className="qv-md-pings">
        {PING_KINDS.map((kind) => {
          const count = p.pings?.[kind.key] ?? 0;
          return (
            <div key={kind.key} role="group" aria-label={`${kind.label} : ${count}`} title={`${kind.label} — ${count}`} className="qv-md-ping" style={{ opacity: count === 0 ? 0.4 : 1 }}>
              <PingIcon kind={kind} />
              <span className="mono">{count}</span>
            </div>
          );
        })}
      </div>
    </section>
  );
}

function PlayerBuildCard({ p, team, timeline, entry, gridPos, setGridPos }: { p: ParticipantDetail; team: TeamDetail | undefined; timeline: TimelineState; entry: TimelineParticipant | null; gridPos: GridPosition; setGridPos: (p: GridPosition) => void }) {
  const version = useStaticDataVersion();
  const win = team?.win ?? p.win;
  return (
    <article className="qv-md-buildcard" aria-label={`Build de ${p.gameName || p.championName}`} data-puuid={p.puuid}>
      <header className={`qv-md-buildcard-head ${win ? "is-win" : "is-loss"}`}>
        <span className="ic" style={{ width: 56, height: 56 }}>
          {version && <img src={championImageUrl(version, p.championName)} alt={`Champion ${p.championName}`} loading="lazy" />}
        </span>
        <div>
          <div className="qv-md-buildcard-name">
            {p.profileIcon > 0 && (
              <span className="ic" style={{ width: 20, height: 20 }} aria-hidden="true">
                {version && <img src={profileIconUrl(version, p.profileIcon)} alt="" loading="lazy" />}
              </span>
            )}
            <span style={{ fontWeight: 700, fontSize: "var(--text-md)" }}>{p.gameName || p.puuid.slice(0, 12)}</span>
            {p.tagLine && <span className="faint-text">#{p.tagLine}</span>}
            <RankBadge tier={p.tier} division={p.division} leaguePoints={p.leaguePoints} />
          </div>
          <div className="mono" style={{ fontSize: "var(--text-xs)", marginTop: 4 }}>
            <span style={{ fontWeight: 600 }}>{p.championName}</span>
            <span className="faint-text">
              {" "}
              · Lvl {p.champLevel} · {positionLabel(p.position)}
            </span>
          </div>
        </div>
      </header>
      <RunesSection runes={p.runes} />
      <TimelineSection title="ORDRE DE BUILD" timeline={timeline} entry={entry}>
        {(e) => <BuildOrder entry={e} />}
      </TimelineSection>
      <TimelineSection title="ORDRE DES COMPÉTENCES" timeline={timeline} entry={entry}>
        {(e) => <SkillOrderGrid entry={e} championName={p.championName} pos={gridPos} setPos={setGridPos} />}
      </TimelineSection>
      <section className="qv-md-section" aria-label="Items finaux">
        <div className="eyebrow faint-text qv-md-section-title">ITEMS FINAUX</div>
        <ItemRow items={p.items} roleBoundItem={p.roleBoundItem} size={36} />
      </section>
      <SpellCastsSection p={p} />
      <PingsPanel p={p} />
    </article>
  );
}

export function BuildRunesTab({ matchId, teams, selected, onSelect }: { matchId: string; teams: readonly TeamDetail[]; selected: string | null; onSelect: (puuid: string) => void }) {
  const { current, timeline, entry } = useBuildTabData(matchId, teams, selected);
  // Kept while the tab is shown, across players.
  const [gridPos, setGridPos] = useState<GridPosition>({ row: 0, col: 0 });
  if (!current) return null;
  return (
    <div className="qv-md-pad" style={{ paddingTop: 24 }}>
      <PlayerPicker teams={teams} current={current} onSelect={onSelect} />
      <div style={{ height: 16 }} />
      <PlayerBuildCard
        p={current}
        team={teams.find((t) => t.participants.includes(current))}
        timeline={timeline}
        entry={entry}
        gridPos={gridPos}
        setGridPos={setGridPos}
      />
    </div>
  );
}
