import type { ReactNode } from "react";
import { NavLink } from "react-router";
import { useRecentDownloadsStore } from "../cache/recentDownloads";
import { useLocalReplays } from "../cache/replays";
import { useRecordingState } from "../cache/studio";
import { useCurrentSummoner } from "../cache/summoner";
import { newReplaysTitle, sidebarModel } from "./sidebarModel";
import { appVersion } from "./version";

const entryClass = ({ isActive }: { isActive: boolean }) => `qv-nav-entry focus-ring${isActive ? " is-active" : ""}`;

function Entry({ to, end, children }: { to: string; end?: boolean; children: ReactNode }) {
  return (
    <NavLink to={to} end={end} className={entryClass}>
      {children}
    </NavLink>
  );
}

function Heading({ children }: { children: ReactNode }) {
  return <div className="eyebrow qv-nav-heading">{children}</div>;
}

export function Sidebar() {
  const summoner = useCurrentSummoner();
  const { replays } = useLocalReplays();
  const { status } = useRecordingState();
  const newReplaysCount = useRecentDownloadsStore((s) => s.recentIds.size);
  const m = sidebarModel({
    summoner: summoner.summoner,
    summonerLoading: summoner.loading,
    isLive: summoner.isLive,
    replaysCount: replays.length,
    newReplaysCount,
    isRecording: status.running,
  });

  return (
    <nav className="qv-sidebar" aria-label="Navigation principale">
      <div className="qv-nav-section">
        <Heading>Explorer</Heading>
        <Entry to="/" end>
          Accueil
        </Entry>
        <Entry to="/champions">Champions</Entry>
      </div>

      <div className="qv-nav-section">
        <Heading>
          {m.hasIdentity && (
            <span
              className={`qv-live-square${m.isLive ? " is-live" : ""}`}
              data-live={m.isLive ? "true" : "false"}
              aria-hidden="true"
            />
          )}
          Moi
        </Heading>
        {m.hasIdentity && m.myProfileHref ? (
          <>
            <div className="qv-identity mono" title={`${m.gameName}#${m.tag}`}>
              {m.gameName}
              <span className="faint-text">#{m.tag}</span>
            </div>
            <Entry to={m.myProfileHref} end>
              Mon profil
            </Entry>
          </>
        ) : (
          <>
            <p className="qv-no-identity dim-text">
              Aucun compte détecté. Lance ton client LoL ou configure ta clé pour activer ton profil.
            </p>
            <span className="qv-nav-entry is-disabled" aria-disabled="true" title="Aucun compte détecté">
              Mon profil
            </span>
          </>
        )}
      </div>

      <div className="qv-nav-section">
        <Heading>Bibliothèque</Heading>
        <Entry to="/me/replays">
          <span>Replays</span>
          {m.newReplaysCount > 0 && (
            <span className="qv-new-dot" data-testid="new-replays-dot" title={newReplaysTitle(m.newReplaysCount)} />
          )}
          {m.replaysCount > 0 && (
            <span className="qv-count-badge mono" aria-label={`${m.replaysCount} replays`}>
              {m.replaysCount}
            </span>
          )}
        </Entry>
        <Entry to="/me/studio">
          <span>Captures</span>
          {m.isRecording && (
            <>
              <span className="qv-rec-dot" title="Enregistrement en cours" />
              <span className="qv-rec mono">REC</span>
            </>
          )}
        </Entry>
      </div>

      <div className="qv-nav-bottom">
        <Entry to="/me/overlay">
          <span aria-hidden="true" className="qv-glyph">
            ▣
          </span>
          Overlay
        </Entry>
        <Entry to="/settings">
          <span aria-hidden="true" className="qv-glyph">
            ⚙
          </span>
          Réglages
        </Entry>
        <div className="qv-version mono faint-text">v{appVersion()}</div>
      </div>
    </nav>
  );
}
