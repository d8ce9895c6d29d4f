import { memo, useMemo, type MouseEvent, type ReactNode } from "react";
import { Link, useNavigate } from "react-router";
import type { MatchHistoryEntry } from "../../api/types";
import { ICON_SIZES } from "../../kit";
import {
  championImageUrl,
  findRune,
  itemIconUrl,
  summonerSpellIconUrl,
  useRunes,
  useStaticDataVersion,
} from "../../static-data";
import { laneMatchup, rowLabels, type MatchupSlot } from "./model";
import "./match-list.css";

export interface MatchRowProps {
  match: MatchHistoryEntry;
  rootPuuid?: string | null;
  renderActions?: (entry: MatchHistoryEntry) => ReactNode;
  showRelativeTime?: boolean;
}

const CELL = ICON_SIZES.md;

function ItemCell({ id, version, kind }: { id: number | null; version: string | null; kind?: "trinket" | "quest" }) {
  const has = id != null && id > 0 && version !== null;
  const title = kind === "trinket" ? "Trinket (ward)" : kind === "quest" && has ? "Bottes (slot quête)" : undefined;
  return (
    <span
      className={`qv-mr-cell qv-mr-item${kind === "trinket" ? " qv-mr-trinket" : ""}`}
      title={title}
      aria-hidden={has ? undefined : true}
    >
      {has && <img src={itemIconUrl(version!, id!)} alt={title ?? `Item ${id}`} width={CELL} height={CELL} loading="lazy" />}
    </span>
  );
}

function ImageCell({ src, title, size = CELL }: { src: string | null; title?: string; size?: number }) {
  return (
    <span className="qv-mr-cell" title={title}>
      {src && <img src={src} alt={title ?? ""} width={size} height={size} loading="lazy" />}
    </span>
  );
}

function MatchupRow({ slots, version, tone }: { slots: MatchupSlot[]; version: string | null; tone: "ally" | "enemy" }) {
  return (
    <span className="qv-mr-matchup-row">
      {slots.map((s) => (
        <span
          key={`${s.championName}-${s.position}`}
          className={`qv-mr-mini${s.isPrimary ? ` qv-mr-primary-${tone}` : ""}`}
          title={`${s.championName} — ${s.position}`}
        >
          {version && <img src={championImageUrl(version, s.championName)} alt={`${s.championName} — ${s.position}`} width={CELL} height={CELL} loading="lazy" />}
        </span>
      ))}
    </span>
  );
}

function MatchRowView({ match: m, rootPuuid, renderActions, showRelativeTime = true }: MatchRowProps) {
  const version = useStaticDataVersion();
  const runes = useRunes();
  const labels = rowLabels(m, rootPuuid);
  const matchup = useMemo(() => laneMatchup(m.roster ?? [], m.position, m.teamId), [m.roster, m.position, m.teamId]);
  const primaryRune = findRune(runes, m.primaryQuorvane);
  const secondaryRune = findRune(runes, m.subStyle);
  const spells = m.summonerSpells ?? [];
  const spell = (i: number) => (version ? summonerSpellIconUrl(version, spells[i]) : null);
  const top: string[] = [labels.queueLabel];
  if (showRelativeTime) top.push(labels.relativeTimeLabel);
  top.push(labels.durationLabel);
  if (labels.patchLabel) top.push(labels.patchLabel);

  // The lines above the row's link take the pointer, so their titles show; a
  // click on them opens the match as the link would, unless it was meant for
  // a control of its own.
  const navigate = useNavigate();
  const openFromRow = (e: MouseEvent) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.ctrlKey || e.shiftKey || e.altKey) return;
    if ((e.target as Element).closest("a, button, input, select, textarea, [role=button]")) return;
    // Selecting a figure to copy it is not a click on the row.
    if (window.getSelection()?.toString()) return;
    navigate(labels.matchHref);
  };

  return (
    <article
      className={`qv-mr ${m.win ? "win-tint qv-mr-win" : "loss-tint qv-mr-loss"}`}
      data-match-id={m.matchId}
      onClick={openFromRow}
    >
      <Link
        className="qv-mr-link focus-ring"
        to={labels.matchHref}
        aria-label={[labels.resultLabel, m.championName, labels.queueLabel].join(" · ")}
      />
      <div className="qv-mr-top mono">
        <span>
          {top.map((t, i) => (
            <span key={i}>
              {i > 0 && <span className="faint-text"> · </span>}
              {t}
            </span>
          ))}
        </span>
        {renderActions && <span className="qv-mr-actions">{renderActions(m)}</span>}
      </div>
      <div className="qv-mr-main">
        <div className="qv-mr-champ">
          <span className="qv-mr-portrait">
            <span className="qv-mr-portrait-img">
              {version && (
                <img src={championImageUrl(version, m.championName)} alt={`Champion ${m.championName}`} width={ICON_SIZES.xl} height={ICON_SIZES.xl} />
              )}
            </span>
            {labels.roleIconUrl && (
              <span className="qv-mr-role">
                <img src={labels.roleIconUrl} alt={m.position ?? ""} width={ICON_SIZES.sm} height={ICON_SIZES.sm} />
              </span>
            )}
          </span>
          {matchup && (
            <span className="qv-mr-matchup">
              <MatchupRow slots={matchup.ally} version={version} tone="ally" />
              <MatchupRow slots={matchup.enemy} version={version} tone="enemy" />
            </span>
          )}
        </div>
        <div className="qv-mr-kda">
          <div className="mono qv-mr-kda-line">
            {m.kills} / {m.deaths} / {m.assists}
          </div>
          <div className="dim-text mono">{labels.kdaRatioLabel} KDA</div>
        </div>
        <div className="qv-mr-stats mono">
          <span>{m.cs}<span className="dim-text"> CS</span></span>
          <span className="faint-text">·</span>
          <span className="dim-text">{labels.csPerMinuteLabel}/min</span>
          <span>{m.visionScore}<span className="dim-text"> vision</span></span>
          <span className="faint-text">·</span>
          <span className="dim-text">{labels.visionPerMinuteLabel}/min</span>
          <span>
            {labels.killParticipation === null ? "—" : `${labels.killParticipation}%`}
            <span className="dim-text"> KP</span>
          </span>
          <span className="faint-text">·</span>
          <span className="dim-text">{labels.controlWardsLabel}</span>
        </div>
        <div className="qv-mr-build">
          <div className="qv-mr-loadout">
            <ImageCell src={spell(0)} />
            <ImageCell src={primaryRune?.iconUrl ?? null} title={primaryRune?.name} size={32} />
            <ImageCell src={spell(1)} />
            <ImageCell src={secondaryRune?.iconUrl ?? null} title={secondaryRune?.name} size={32} />
          </div>
          <div className="qv-mr-items">
            {labels.mainItems.slice(0, 3).map((id, i) => <ItemCell key={i} id={id} version={version} />)}
            <ItemCell id={labels.trinket} version={version} kind="trinket" />
            {labels.mainItems.slice(3, 6).map((id, i) => <ItemCell key={i + 3} id={id} version={version} />)}
            <ItemCell id={labels.questSlot} version={version} kind="quest" />
          </div>
        </div>
      </div>
    </article>
  );
}

// Redrawn only when one of its inputs changes.
export const MatchRow = memo(MatchRowView);
