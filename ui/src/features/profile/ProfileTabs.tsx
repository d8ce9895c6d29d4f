import { Link, useLocation, useSearchParams } from "react-router";
import { profilePath } from "../../riot-id/riotId";
import { PROFILE_TABS } from "./model";
import "./profile.css";

// The tab strip that heads every profile screen.
export function ProfileTabs({ gameName, tagLine }: { gameName: string; tagLine: string }) {
  const { pathname } = useLocation();
  const [params] = useSearchParams();
  const season = params.get("season");
  const base = profilePath(gameName, tagLine);
  const query = season !== null ? `?season=${encodeURIComponent(season)}` : "";
  return (
    <nav className="qv-tabs" aria-label={`Navigation du profil ${gameName}#${tagLine}`}>
      <span className="qv-tabs-id display-cond">
        {gameName.toUpperCase()}
        <span className="faint-text">#{tagLine}</span>
      </span>
      <span className="qv-tabs-sep" aria-hidden="true" />
      {PROFILE_TABS.map((tab) => {
        const active = tab.matcher(pathname);
        return (
          <Link
            key={tab.label}
            to={base + tab.segment + query}
            className={`qv-tab mono focus-ring${active ? " qv-tab-active" : ""}`}
            aria-current={active ? "page" : undefined}
          >
            {tab.label}
          </Link>
        );
      })}
    </nav>
  );
}
