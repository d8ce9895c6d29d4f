import { Navigate } from "react-router";
import { useCurrentSummoner } from "../../cache/summoner";
import { profilePath } from "../../riot-id/riotId";

// "/me" leaves no entry of its own in the history.
export function MyProfileRedirect() {
  const { summoner, loading } = useCurrentSummoner();
  if (loading) {
    return (
      <p className="dim-text" role="status" style={{ textAlign: "center" }}>
        chargement…
      </p>
    );
  }
  return <Navigate to={summoner ? profilePath(summoner.gameName, summoner.tagLine.toUpperCase()) : "/setup"} replace />;
}
