import { Link, useParams, useSearchParams } from "react-router";
import { failureText } from "../../api/errors";
import { useReplayRowActions } from "../../cache/ReplayButton";
import { useCoplayerMatchesQuery, useCoplayersQuery } from "../../cache/profile";
import { SeasonSelect } from "../../cache/season";
import { profilePath } from "../../riot-id/riotId";
import { MatchRow } from "../match-list";
import { ProfileTabs, seasonQuery } from "../profile";
import { AlertLine, ProfileLoading } from "../shared/Skeleton";
import { coplayersHref, riotIdOf, shortPuuid, sideOf, splitShared, type CoplayerSide } from "./model";
import { useRouteProfile } from "../shared/useRouteProfile";
import "./coplayers.css";

const SIDES: readonly { side: CoplayerSide; label: string; colour: string }[] = [
  { side: "all", label: "Toutes", colour: "var(--text)" },
  { side: "with", label: "Avec", colour: "var(--cyan)" },
  { side: "vs", label: "Contre", colour: "var(--magenta)" },
];

export function CoplayerMatchesPage() {
  const { otherPuuid = "" } = useParams();
  const [params, setParams] = useSearchParams();
  const { gameName, tagLine, seasonCode, selectorValue, setSeasonCode, profileQuery } = useRouteProfile();
  const profile = profileQuery.data;
  const shared = useCoplayerMatchesQuery(profile?.puuid, otherPuuid || null, seasonCode);
  const coplayers = useCoplayersQuery(profile?.puuid, seasonCode);
  const side = sideOf(params.get("side"));
  const rowActions = useReplayRowActions(null, null);

  const loading = profileQuery.isPending || (!!profile && shared.isPending);
  if (loading && !profile) {
    return <ProfileLoading gameName={gameName} tagLine={tagLine} label="Chargement des parties communes" bars={[[320, 48], ["full", 56, 8]]} />;
  }
  const error = profileQuery.error ?? shared.error;
  if (error != null || !profile) return <AlertLine text={error != null ? failureText(error) : "Profil introuvable."} />;

  const other = riotIdOf(coplayers.data?.find((p) => p.puuid === otherPuuid));
  const display = other ? `${other.gameName}#${other.tagLine}` : shortPuuid(otherPuuid);
  const split = splitShared(shared.data ?? [], side);
  const setSide = (next: CoplayerSide) =>
    setParams(
      (current) => {
        const out = new URLSearchParams(current);
        if (next === "all") out.delete("side");
        else out.set("side", next);
        return out;
      },
      { replace: true },
    );
  const count = { all: split.total, with: split.withCount, vs: split.vsCount };
  const otherHref = other ? profilePath(other.gameName, other.tagLine) + seasonQuery(selectorValue) : null;

  return (
    <div className="qv-profile-page">
      <ProfileTabs gameName={profile.gameName} tagLine={profile.tagLine} />
      <div className="qv-page">
        <div className="qv-page-head">
          <div>
            <Link className="qv-back" to={coplayersHref(gameName, tagLine, selectorValue)}>
              ← CO-JOUEURS
            </Link>
            <h1 className="display">
              {otherHref ? (
                <Link to={otherHref} aria-label={`Ouvrir le profil ${display}`} style={{ color: "inherit", textDecoration: "none" }}>
                  {display.toUpperCase()}
                </Link>
              ) : (
                display.toUpperCase()
              )}
            </h1>
            <div className="mono dim-text" data-testid="shared-counts">
              Parties communes avec {display} · {split.total} au total · {split.withCount} avec · {split.vsCount} contre
            </div>
          </div>
          <SeasonSelect value={selectorValue} onChange={(v) => setSeasonCode(v === "all" ? null : v)} />
        </div>
        {split.total === 0 ? (
          <p className="dim-text">Aucune partie commune dans la saison sélectionnée.</p>
        ) : (
          <>
            <div className="qv-sides" role="group" aria-label="Filtrer les parties communes">
              {SIDES.map((s) => (
                <button
                  key={s.side}
                  type="button"
                  className="qv-side mono focus-ring"
                  aria-pressed={side === s.side}
                  style={{
                    color: s.side === "all" ? undefined : s.colour,
                    borderBottomColor: side === s.side ? s.colour : "transparent",
                  }}
                  onClick={() => setSide(s.side)}
                >
                  {s.label} <span className="faint-text">({count[s.side]})</span>
                </button>
              ))}
            </div>
            {split.shown.length === 0 ? (
              <p className="dim-text">
                Aucune partie {side === "with" ? "« avec »" : "« contre »"} avec ce co-joueur sur la saison sélectionnée.
              </p>
            ) : (
              <div className="qv-shared">
                {split.shown.map((m) => (
                  <div key={m.entry.matchId} className="qv-shared-row" data-side={m.playedWith ? "with" : "vs"}>
                    <span
                      className={`qv-side-badge mono ${m.playedWith ? "win-text" : "loss-text"}`}
                      title={m.playedWith ? "Même équipe" : "Équipe adverse"}
                    >
                      {m.playedWith ? "AVEC" : "CONTRE"}
                    </span>
                    <MatchRow match={m.entry} rootPuuid={profile.puuid} renderActions={rowActions} showRelativeTime />
                  </div>
                ))}
              </div>
            )}
          </>
        )}
      </div>
    </div>
  );
}
