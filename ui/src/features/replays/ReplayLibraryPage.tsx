import { useState } from "react";
import * as api from "../../api/commands";
import { ReplayButton } from "../../cache/ReplayButton";
import { useRecentDownloadsStore } from "../../cache/recentDownloads";
import { invalidateLocalReplays } from "../../cache/replays";
import { Callout, ConfirmDialog, PageTitle, useAction } from "../../kit";
import { MatchRow, type ReplayRowModel } from "../match-list";
import {
  formatDownloadedAgo,
  formatReplaySize,
  groupListId,
  isLeagueClientUnavailableError,
  replayExpiry,
  replaysWord,
  REPLAY_RETENTION_DAYS,
} from "./model";
import { useReplayLibrary } from "./useReplayLibrary";
import "./replays.css";

export function ReplayCard({ card, recent }: { card: ReplayRowModel; recent: boolean }) {
  const { local, entry, perspective } = card;
  const markSeen = useRecentDownloadsStore((s) => s.markSeen);
  const [confirming, setConfirming] = useState(false);
  const { running, error, run, clearError } = useAction();
  const deleting = running !== null;
  const expiry = replayExpiry(local.modifiedAtMs);
  const seen = () => recent && markSeen(local.gameId);

  const remove = () => {
    setConfirming(false);
    return run("run", async () => {
      await api.deleteReplay(local.gameId);
      await invalidateLocalReplays();
    });
  };

  return (
    <article
      className={`qv-replay-card tile${recent ? " qv-replay-recent" : ""}`}
      data-game-id={local.gameId}
      onPointerEnter={seen}
      onFocus={seen}
    >
      {error !== null && (
        <div role="alert" className="qv-replay-error mono">
          <span aria-hidden="true">✕</span>
          <span>Suppression impossible : {error}</span>
          <button type="button" aria-label="Fermer le message d'erreur" onClick={clearError}>
            ✕
          </button>
        </div>
      )}
      <div className="qv-replay-top mono">
        <span>{formatReplaySize(local.sizeBytes)}</span>
        <span className="faint-text">·</span>
        <span>Téléchargé {formatDownloadedAgo(local.modifiedAtMs)}</span>
        <span className="faint-text">·</span>
        <span className={expiry.urgent ? `qv-expiry-badge qv-tone-${expiry.tone}` : `eyebrow qv-tone-${expiry.tone}`}>
          {expiry.text}
        </span>
        <button
          type="button"
          className="qv-replay-delete mono"
          aria-label="Supprimer ce replay du disque"
          title="Supprimer du disque"
          disabled={deleting}
          onClick={() => setConfirming(true)}
        >
          {deleting ? "Suppression…" : "Supprimer"}
        </button>
      </div>
      {entry ? (
        <MatchRow
          match={entry}
          renderActions={(e) => (
            <ReplayButton
              matchId={e.matchId}
              gameVersion={e.gameVersion}
              perspectiveRiotId={perspective.gameName !== "" ? perspective : null}
              variant="compact"
            />
          )}
        />
      ) : (
        <Callout>
          Partie #{local.gameId} — match non indexé côté serveur. La suppression et le visionnage restent possibles.
        </Callout>
      )}
      <ConfirmDialog
        open={confirming}
        tone="danger"
        title="Supprimer ce replay ?"
        message={`Le fichier .rofl de la partie #${local.gameId} sera définitivement supprimé du disque. Cette action est irréversible.`}
        confirmLabel="Supprimer"
        cancelLabel="Annuler"
        onConfirm={() => void remove()}
        onCancel={() => setConfirming(false)}
      />
    </article>
  );
}

function SkeletonCard() {
  return (
    <div className="qv-replay-skeleton">
      <div className="skeleton" style={{ height: 36 }} />
      <div className="skeleton" style={{ height: 80 }} />
    </div>
  );
}

export function ReplayLibraryPage() {
  const lib = useReplayLibrary();
  const showError = lib.error !== null && !lib.loading && !isLeagueClientUnavailableError(lib.error);
  return (
    <div className="qv-replays">
      <div className="eyebrow">Bibliothèque locale · ~{REPLAY_RETENTION_DAYS} j de rétention</div>
      <PageTitle>Replays</PageTitle>
      <p className="dim-text">
        Tes replays téléchargés depuis le client LoL — les tiens et ceux des joueurs que tu as consultés. Riot ne
        conserve chaque replay que pendant un patch (~14 jours).
      </p>
      <Callout title="Téléchargement via le client League">
        Le client League doit être ouvert pour télécharger un nouveau replay ou en visionner un. Tes replays déjà sur
        disque restent listés ci‑dessous, même client fermé.
      </Callout>
      {showError && (
        <Callout variant="error" title="Replays indisponibles">
          Impossible de joindre le client League pour le moment. Réessaie dans quelques secondes.
          <details>
            <summary>Détail technique</summary>
            <pre className="mono">{lib.error}</pre>
          </details>
        </Callout>
      )}
      {lib.loading && (
        <div aria-busy="true">
          <SkeletonCard />
          <SkeletonCard />
          <SkeletonCard />
        </div>
      )}
      {lib.refreshing && (
        <div className="qv-replay-refreshing mono" aria-live="polite">
          <span className="qv-pulse-dot" aria-hidden="true" /> Mise à jour…
        </div>
      )}
      {!lib.loading && lib.error === null && lib.replays.length === 0 && (
        <div className="tile qv-replay-empty">
          <div className="eyebrow">AUCUN REPLAY</div>
          <p className="dim-text">
            Télécharge un replay depuis l'historique d'un profil ou depuis la page détail d'un match.
          </p>
        </div>
      )}
      {lib.groups.length > 1 && (
        <div className="qv-replay-bar">
          {lib.allCollapsed ? (
            <button type="button" className="mono" onClick={lib.expandAll}>
              Tout déplier
            </button>
          ) : (
            <button type="button" className="mono" onClick={lib.collapseAll}>
              Tout réduire
            </button>
          )}
        </div>
      )}
      {lib.groups.map((g) => {
        const open = !lib.collapsed.has(g.key);
        const id = groupListId(g.key);
        return (
          <section key={g.key} className="qv-replay-group" data-group={g.key}>
            <button
              type="button"
              className="qv-replay-group-head mono"
              aria-expanded={open}
              aria-controls={open ? id : undefined}
              onClick={() => lib.toggleGroup(g.key)}
            >
              <span className={`qv-chevron${open ? " qv-open" : ""}`} aria-hidden="true">
                ▸
              </span>
              {g.isOwn && <span className="qv-replay-own">MOI · </span>}
              <span className="qv-replay-group-label">{g.label}</span>
              <span className="faint-text">{replaysWord(g.cards.length)}</span>
              <span className="qv-rule" aria-hidden="true" />
            </button>
            {open && (
              <div id={id} className="qv-replay-cards">
                {g.cards.map((c) => (
                  <ReplayCard key={c.local.gameId} card={c} recent={lib.recentIds.has(c.local.gameId)} />
                ))}
              </div>
            )}
          </section>
        );
      })}
      {!lib.loading && lib.replays.length > 0 && (
        <div className="qv-replay-footer mono faint-text">
          {replaysWord(lib.replays.length)} · {formatReplaySize(lib.totalBytes)} total
        </div>
      )}
    </div>
  );
}
