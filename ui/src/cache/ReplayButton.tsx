import { useCallback, type MouseEvent } from "react";
import type { MatchHistoryEntry } from "../api/types";
import { Tooltip } from "../kit/Tooltip";
import { matchIdToGameId } from "./ids";
import { rememberReplayPerspective, useIsReplayOnDisk, useReplayConfig, useReplayDownload } from "./replays";
import { replayLook, withError, type ReplayIcon } from "./replayLook";
import "./replay-button.css";

export interface ReplayButtonProps {
  matchId: string;
  gameVersion?: string | null;
  perspectiveRiotId?: { gameName: string; tagLine: string } | null;
  variant: "compact" | "full";
}

// A film strip frame (16 × 14) with the look's motif inside.
function FilmIcon({ icon }: { icon: ReplayIcon }) {
  return (
    <svg width="16" height="14" viewBox="0 0 16 14" fill="none" stroke="currentColor" strokeWidth="1.3" aria-hidden="true">
      <rect x="0.65" y="0.65" width="14.7" height="12.7" />
      <path d="M3 0.65v12.7M13 0.65v12.7" strokeDasharray="1.5 1.5" />
      {icon === "play" && <path d="M6.5 4.5l3.5 2.5-3.5 2.5z" fill="currentColor" />}
      {icon === "arrow" && <path d="M8 3.5v6M5.5 7.5L8 10l2.5-2.5" />}
      {icon === "crossed" && <path d="M5 4l6 6M11 4l-6 6" />}
      {icon === "arc" && <path className="spin" d="M8 4a3 3 0 1 1-3 3" />}
    </svg>
  );
}

export function ReplayButton(props: ReplayButtonProps) {
  const gameId = matchIdToGameId(props.matchId);
  if (gameId === null) return null;
  return <ReplayControl {...props} gameId={gameId} />;
}

function ReplayControl({ gameId, gameVersion, perspectiveRiotId, variant }: ReplayButtonProps & { gameId: number }) {
  const { config, loading } = useReplayConfig();
  const { info, error, pending, download, watch } = useReplayDownload(gameId);
  const onDisk = useIsReplayOnDisk(gameId);
  const look = replayLook({ configLoading: loading, config, gameVersion, info, pending, onDisk });
  const title = withError(look.title, error);

  const onClick = (e: MouseEvent) => {
    // The button sits inside match rows and links: the click is its own.
    e.preventDefault();
    e.stopPropagation();
    if (look.disabled) return;
    if (look.kind === "downloaded") {
      void watch();
      return;
    }
    if (perspectiveRiotId) {
      void rememberReplayPerspective(gameId, perspectiveRiotId.gameName, perspectiveRiotId.tagLine);
    }
    void download();
  };

  const button = (
    <button
      type="button"
      className={`qv-replay qv-replay-${variant} mono focus-ring`}
      data-look={look.kind}
      disabled={look.disabled}
      aria-label={look.label}
      title={variant === "full" ? title : undefined}
      style={{ borderColor: look.tone.border, color: look.tone.text }}
      onClick={onClick}
    >
      <FilmIcon icon={look.icon} />
      <span>{variant === "full" ? look.short : look.long}</span>
    </button>
  );
  // A disabled button gets no click, but its row might: stop it here too.
  return (
    <span
      className="qv-replay-wrap"
      onClick={(e) => {
        e.preventDefault();
        e.stopPropagation();
      }}
    >
      {variant === "compact" ? <Tooltip label={title}>{button}</Tooltip> : button}
    </span>
  );
}

// The compact button as the row action of a match list, seen from the given
// player when both parts of his Riot ID are known. One function per player,
// so memoised rows stay as they are.
export function useReplayRowActions(gameName?: string | null, tagLine?: string | null) {
  return useCallback(
    (e: MatchHistoryEntry) => (
      <ReplayButton
        variant="compact"
        matchId={e.matchId}
        gameVersion={e.gameVersion}
        perspectiveRiotId={gameName && tagLine ? { gameName, tagLine } : null}
      />
    ),
    [gameName, tagLine],
  );
}
