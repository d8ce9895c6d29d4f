import { bannerPercent, bannerShown, type UpdateState } from "./update";

export function UpdateBanner({ update }: { update: UpdateState }) {
  if (!bannerShown(update.phase)) return null;
  const percent = bannerPercent(update.downloaded, update.contentLength);
  return (
    <div className="qv-update-banner" role="status" aria-live="polite" aria-label="Mise à jour automatique en cours">
      <div className="qv-update-row">
        <span className="qv-update-square" aria-hidden="true" />
        <span className="eyebrow-cyan">MISE À JOUR EN COURS</span>
        <span className="qv-update-text dim-text">
          Installation automatique de la version{" "}
          <span className="mono win-text">V{update.version}</span>…
        </span>
        <span className="qv-update-end">
          {update.phase === "downloading" && (
            <>
              <span
                className="qv-update-progress"
                role="progressbar"
                aria-label="Progression du téléchargement"
                aria-valuemin={0}
                aria-valuemax={100}
                aria-valuenow={percent}
              >
                <span className="qv-update-progress-fill" style={{ width: `${percent}%` }} />
              </span>
              <span className="mono">{percent}%</span>
            </>
          )}
          {update.phase === "installing" && <span className="mono dim-text">Installation Windows…</span>}
          {update.phase === "ready" && <span className="mono win-text">Redémarrage…</span>}
        </span>
      </div>
    </div>
  );
}
