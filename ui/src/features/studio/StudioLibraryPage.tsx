import { useState } from "react";
import { useNavigate } from "react-router";
import * as api from "../../api/commands";
import { MP4_SAVE_FILTER, openFileDialog, saveFileDialog, VIDEO_OPEN_FILTER } from "../../api/files";
import type { ClipMetadata, RecordingState } from "../../api/types";
import {
  refreshRecordingState,
  refreshStudioLibrary,
  useRecordingState,
  useStudioClips,
  useStudioStorage,
} from "../../cache/studio";
import { Callout, ConfirmDialog, Icon, PageTitle, useAction } from "../../kit";
import { formatBytes, formatClock, formatDuration } from "../../static-data";
import { MatchRow, useClipMatchSummary } from "../match-list";
import { ENCODER_LABELS, useStudioSettings } from "../settings";
import { CLIP_FILTERS, clipPage, formatClipDate, gaugeFill, plural, purgeNotice, testCaptureMatchId, type ClipFilter } from "./model";
import "./studio.css";

export function RecordingStatusPanel({ status }: { status: RecordingState }) {
  const { running, error, run } = useAction();
  const busy = running !== null;
  const start = () =>
    run("run", async () => {
      await api.studioStartRecording(testCaptureMatchId(Date.now()));
      await refreshRecordingState();
    });
  const stop = () =>
    run("run", async () => {
      await api.studioStopRecording(null);
      await Promise.all([refreshRecordingState(), refreshStudioLibrary()]);
    });

  if (status.running) {
    return (
      <div className="tile qv-rec-panel qv-rec-running">
        <span className="qv-rec-pulse" aria-hidden="true" />
        <div className="qv-rec-body">
          <div className="qv-rec-title">Enregistrement en cours</div>
          <div className="mono qv-rec-line">
            <span className="qv-tone-cyan qv-rec-clock">{formatClock(status.durationS)}</span>
            {" · "}
            {formatBytes(status.sizeBytes)}
            {status.encoder && ` · ${ENCODER_LABELS[status.encoder]}`}
            {status.matchId && ` · ${status.matchId}`}
          </div>
        </div>
        <button type="button" className="mono" disabled={busy} onClick={() => void stop()}>
          {busy ? "Arrêt…" : "Arrêter"}
        </button>
      </div>
    );
  }
  return (
    <div className="tile qv-rec-panel">
      <span className="qv-rec-idle" aria-hidden="true" />
      <div className="qv-rec-body">
        <div className="qv-rec-title">Capture inactive</div>
        <div className="dim-text">L'enregistrement démarre automatiquement quand une partie est lancée dans le client League.</div>
        {error !== null && <div className="mono qv-tone-magenta">{error}</div>}
      </div>
      <button type="button" className="mono" disabled={busy} onClick={() => void start()}>
        {busy ? "Démarrage…" : "Test capture"}
      </button>
    </div>
  );
}

export function StorageGauge({ capGb }: { capGb: number }) {
  const storage = useStudioStorage();
  const { running, error: purgeError, run } = useAction();
  const purging = running !== null;
  const [notice, setNotice] = useState<string | null>(null);
  const fill = gaugeFill(storage.bytes, capGb);
  const purge = () =>
    run("run", async () => {
      const removed = await storage.purge();
      setNotice(purgeNotice(removed.length));
      await refreshStudioLibrary();
    });
  return (
    <div className="qv-gauge">
      <div className="qv-gauge-head">
        <span className="eyebrow">Stockage</span>
        <button type="button" className="mono" disabled={purging || storage.bytes === 0} onClick={() => void purge()}>
          {purging ? "Purge…" : "Purger"}
        </button>
      </div>
      <div className="qv-gauge-row">
        <div className="qv-gauge-bar">
          <div
            className="qv-gauge-fill"
            style={{ width: `${fill.share * 100}%`, background: fill.over ? "var(--magenta)" : "var(--cyan)" }}
          />
        </div>
        <span className="mono qv-gauge-text">
          {storage.loading ? "…" : `${formatBytes(storage.bytes, "0 B")} / ${capGb} Go`}
        </span>
      </div>
      {notice !== null && <div className="mono dim-text">{notice}</div>}
      {storage.error !== null && <div className="mono qv-tone-magenta">{storage.error}</div>}
      {purgeError !== null && <div className="mono qv-tone-magenta">Purge impossible : {purgeError}</div>}
    </div>
  );
}

export function ImportClipButton() {
  const { running, error, run } = useAction();
  const importClip = () =>
    run("run", async () => {
      const path = await openFileDialog([VIDEO_OPEN_FILTER]);
      if (path === null) return;
      await api.studioImportClip(path);
      await refreshStudioLibrary();
    });
  return (
    <span className="qv-import">
      {error !== null && <span className="mono qv-tone-magenta">{error}</span>}
      <button type="button" className="mono" disabled={running !== null} onClick={() => void importClip()}>
        {running !== null ? "Import…" : "Importer une capture…"}
      </button>
    </span>
  );
}

type CardAction = "export" | "delete" | "favorite";

export function ClipCard({ clip }: { clip: ClipMetadata }) {
  const navigate = useNavigate();
  const summary = useClipMatchSummary(clip);
  const { running: action, error, run } = useAction<CardAction>();
  const [confirming, setConfirming] = useState(false);
  const open = () => navigate(`/me/studio/${encodeURIComponent(clip.matchId)}`);
  const view = (
    <button type="button" className="mono qv-clip-view" onClick={open}>
      Voir la capture
    </button>
  );
  const busy = action !== null;
  return (
    <article className="tile qv-clip-card" data-match-id={clip.matchId}>
      <div className="qv-clip-top mono">
        <span>{formatClipDate(clip.startedAt)}</span>
        <span className="faint-text">·</span>
        <span className="qv-clip-duration">
          <Icon name="stopwatch" /> {formatDuration(clip.durationS)}
        </span>
        <span className="faint-text">·</span>
        <span>⛁ {formatBytes(clip.sizeBytes)}</span>
        {clip.events.length > 0 && (
          <>
            <span className="faint-text">·</span>
            <span>{plural(clip.events.length, "moment")}</span>
          </>
        )}
        {clip.favorite && (
          <>
            <span className="faint-text">·</span>
            <span className="qv-tone-amber" title="Favori">
              Favori
            </span>
          </>
        )}
        <button
          type="button"
          className="qv-clip-delete"
          aria-label="Supprimer le clip"
          title="Supprimer le clip"
          disabled={busy}
          onClick={() => setConfirming(true)}
        >
          {action === "delete" ? "…" : "✕"}
        </button>
      </div>
      {summary.entry ? (
        <MatchRow match={summary.entry} renderActions={() => view} />
      ) : (
        <div className="qv-clip-body">
          <span className="dim-text">
            Partie {clip.matchId} — résumé indisponible (partie personnalisée ou non indexée).
          </span>
          {view}
        </div>
      )}
      <div className="qv-clip-footer">
        <button
          type="button"
          className="mono"
          disabled={busy}
          onClick={() =>
            void run("export", async () => {
              const path = await saveFileDialog(`${clip.matchId}.mp4`, [MP4_SAVE_FILTER]);
              if (path !== null) await api.studioExportClip(clip.matchId, path);
            })
          }
        >
          {action === "export" ? "Export…" : "Exporter"}
        </button>
        <button
          type="button"
          className={`mono${clip.favorite ? " qv-tone-amber" : ""}`}
          aria-pressed={clip.favorite}
          title={clip.favorite ? "Retirer des favoris" : "Marquer favori"}
          disabled={busy}
          onClick={() =>
            void run("favorite", async () => {
              await api.studioSetFavorite(clip.matchId, !clip.favorite);
              await refreshStudioLibrary();
            })
          }
        >
          {clip.favorite ? "Favori" : "Marquer favori"}
        </button>
        {error !== null && <span className="mono qv-tone-magenta">{error}</span>}
      </div>
      <ConfirmDialog
        open={confirming}
        tone="danger"
        title="Supprimer le clip"
        message={`Supprimer le clip ${clip.matchId} ? Cette action est définitive.`}
        confirmLabel="Supprimer"
        cancelLabel="Annuler"
        onCancel={() => setConfirming(false)}
        onConfirm={() => {
          setConfirming(false);
          void run("delete", async () => {
            await api.studioDeleteClip(clip.matchId);
            await refreshStudioLibrary();
          });
        }}
      />
    </article>
  );
}

export function EmptyClipLibrary() {
  return (
    <div className="tile qv-clip-empty">
      <span className="qv-badge mono">Aucune capture</span>
      <h2>Bibliothèque vide</h2>
      <p className="dim-text">
        Quorvane démarre automatiquement la capture vidéo au lancement d'une partie et l'arrête à la fin du match. Tu
        peux aussi importer un mp4 externe via le bouton « Importer une capture… ».
      </p>
    </div>
  );
}

export function ClipList({ clips, loading, error }: { clips: ClipMetadata[]; loading: boolean; error: string | null }) {
  const [filter, setFilter] = useState<ClipFilter>("all");
  const [page, setPage] = useState(0);
  if (error !== null)
    return (
      <Callout variant="error" title="Erreur lecture clips">
        {error}
      </Callout>
    );
  if (loading) return <div className="tile">Chargement des clips…</div>;
  if (clips.length === 0) return <EmptyClipLibrary />;
  const shown = clipPage(clips, filter, page);
  return (
    <div className="qv-clip-list">
      <Callout title="À propos des résumés de partie">
        Le résumé (champion, KDA, résultat) n'apparaît pas pour les parties personnalisées — non exposées par l'API Riot
        — ni pour les parties pas encore indexées. La vidéo et les moments restent toujours accessibles.
      </Callout>
      <div className="qv-clip-filters">
        {CLIP_FILTERS.map((f) => (
          <button
            key={f.value}
            type="button"
            className={`mono qv-choice${f.value === filter ? " qv-choice-on" : ""}`}
            aria-pressed={f.value === filter}
            onClick={() => {
              setFilter(f.value);
              setPage(0);
            }}
          >
            {f.label}
          </button>
        ))}
      </div>
      {shown.kept === 0 ? (
        <p className="dim-text">Aucun clip pour ce filtre</p>
      ) : (
        <>
          {shown.clips.map((c) => (
            <ClipCard key={c.matchId} clip={c} />
          ))}
          {shown.pageCount > 1 && (
            <nav aria-label="Pagination des clips" className="qv-pager mono">
              <button type="button" aria-label="Page précédente" disabled={shown.page === 0} onClick={() => setPage(shown.page - 1)}>
                ← précédent
              </button>
              <span aria-live="polite" aria-atomic="true">
                page {shown.page + 1} / {shown.pageCount}
              </span>
              <button
                type="button"
                aria-label="Page suivante"
                disabled={shown.page >= shown.pageCount - 1}
                onClick={() => setPage(shown.page + 1)}
              >
                suivant →
              </button>
            </nav>
          )}
        </>
      )}
    </div>
  );
}

export function StudioLibraryPage() {
  const settings = useStudioSettings();
  const { status } = useRecordingState();
  const { clips, loading, error } = useStudioClips();
  return (
    <div className="qv-studio">
      <div className="eyebrow">Captures</div>
      <PageTitle>Captures vidéo</PageTitle>
      <p className="dim-text">
        Enregistre tes matchs LoL automatiquement, génère des clips autour des kills, multikills et objectifs majeurs,
        partage tes meilleures actions.
      </p>
      {settings.error !== null && (
        <Callout variant="error" title="Erreur lecture des paramètres">
          {settings.error}
        </Callout>
      )}
      <RecordingStatusPanel status={status} />
      {settings.settings ? (
        <div className="tile">
          <StorageGauge capGb={settings.settings.storageCapGb} />
        </div>
      ) : settings.loading ? (
        <div className="tile">Chargement du stockage…</div>
      ) : null}
      <div className="qv-clip-head">
        <span className="eyebrow qv-clip-count">{clips.length > 0 ? plural(clips.length, "clip") : "Bibliothèque"}</span>
        <ImportClipButton />
      </div>
      <ClipList clips={clips} loading={loading} error={error} />
    </div>
  );
}
