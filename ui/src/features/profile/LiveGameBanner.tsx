import { useEffect, useState } from "react";
import { Link } from "react-router";
import { getLiveGame } from "../../api/service";
import { failureText } from "../../api/errors";
import type { LiveGame, LiveGameParticipant } from "../../api/types";
import { ChampionIconById, formatQueueLabel } from "../../static-data";
import { profilePath } from "../../riot-id/riotId";
import { liveElapsed } from "./model";

export const LIVE_POLL_MS = 60_000;

// A 404 means the service has no game for the player: a finished game must
// not stay on screen, so it counts as "not in game" like a null answer.
const isNotFound = (reason: unknown) => /^API returned 404\b/.test(failureText(reason));

// The live game of one player, asked at once and then every minute. A failed
// poll keeps what is shown.
export function useLiveGame(puuid: string) {
  const [state, setState] = useState<{ puuid: string; game: LiveGame | null; answered: boolean }>({
    puuid,
    game: null,
    answered: false,
  });
  useEffect(() => {
    let alive = true;
    setState({ puuid, game: null, answered: false });
    const poll = async () => {
      try {
        const game = await getLiveGame(puuid, puuid);
        if (alive) setState({ puuid, game: game ?? null, answered: true });
      } catch (reason) {
        if (!alive) return;
        const gone = isNotFound(reason);
        setState((s) => ({ puuid, game: gone || s.puuid !== puuid ? null : s.game, answered: true }));
      }
    };
    void poll();
    const timer = setInterval(() => void poll(), LIVE_POLL_MS);
    return () => {
      alive = false;
      clearInterval(timer);
    };
  }, [puuid]);
  return state.puuid === puuid && state.answered ? state.game : null;
}

function LiveRow({ p, own }: { p: LiveGameParticipant; own: boolean }) {
  const named = !!p.gameName && !!p.tagLine;
  return (
    <li className={`qv-live-row${own ? " qv-live-own" : ""}`} data-own={own || undefined}>
      <ChampionIconById championId={p.championId} size={28} />
      {named ? (
        <>
          <Link className="qv-live-name focus-ring" to={profilePath(p.gameName!, p.tagLine!)} aria-label={`Profil de ${p.gameName}#${p.tagLine}`}>
            {p.gameName}
            <span className="faint-text">#{p.tagLine}</span>
          </Link>
          {p.lastCrawledAt === null && (
            <span className="faint-text" title="Non indexé">
              ◇
            </span>
          )}
        </>
      ) : (
        <span className="mono faint-text qv-live-puuid">{(p.puuid ?? "").slice(0, 10)}…</span>
      )}
    </li>
  );
}

function LiveTeamColumn({ title, players, ownPuuid }: { title: string; players: LiveGameParticipant[]; ownPuuid: string }) {
  return (
    <div className="qv-live-team">
      <div className="eyebrow">{title}</div>
      <ul>
        {players.map((p, i) => (
          <LiveRow key={p.puuid ?? i} p={p} own={p.puuid === ownPuuid} />
        ))}
      </ul>
    </div>
  );
}

export function LiveGameBanner({ puuid }: { puuid: string }) {
  const game = useLiveGame(puuid);
  if (!game) return null;
  const participants = game.participants ?? [];
  const own = participants.find((p) => p.puuid === puuid);
  return (
    <section className="qv-live" aria-label="Partie en cours">
      <div className="qv-live-head">
        <div>
          <div className="qv-live-title">
            <span className="qv-live-dot" aria-hidden="true" />
            <span className="loss-text eyebrow">En partie</span>
          </div>
          <div className="mono dim-text">
            {formatQueueLabel(game.queueId ?? 0)}
            {own && <span className="qv-live-champ">· #{own.championId}</span>}
          </div>
        </div>
        <div className="display qv-live-clock" data-testid="live-elapsed">
          {liveElapsed(game.gameStartTime, game.gameLength)}
        </div>
      </div>
      <div className="qv-live-teams">
        <LiveTeamColumn title="Équipe bleue" players={participants.filter((p) => p.teamId === 100)} ownPuuid={puuid} />
        <LiveTeamColumn title="Équipe rouge" players={participants.filter((p) => p.teamId === 200)} ownPuuid={puuid} />
      </div>
    </section>
  );
}
