import { useEffect, useRef, useState, type FormEvent, type ReactNode } from "react";
import { failureText } from "../../api/errors";
import type { StudioSettings } from "../../api/types";
import { Callout, PageTitle } from "../../kit";
import { HotkeyField } from "./HotkeyField";
import {
  BITRATE_LABELS,
  clampStorageCap,
  encoderChoices,
  ENCODER_LABELS,
  ENCODER_PREFERENCE_LABELS,
  FRAME_RATE_LABELS,
  monitorButtons,
  RESOLUTION_LABELS,
  STORAGE_CAP_MAX_GB,
  STORAGE_CAP_MIN_GB,
  type ResolvedEncoder,
} from "./model";
import { useMonitors, useStudioSettings } from "./useStudioSettings";
import "./settings.css";

export function ChoiceButtons<T extends string>({
  options,
  labels,
  value,
  onChange,
}: {
  options: readonly T[];
  labels: Readonly<Record<T, string>>;
  value: string;
  onChange: (v: T) => void;
}) {
  return (
    <div className="qv-choices">
      {options.map((o) => (
        <button
          key={o}
          type="button"
          className={`qv-choice mono${o === value ? " qv-choice-on" : ""}`}
          aria-pressed={o === value}
          onClick={() => onChange(o)}
        >
          {labels[o]}
        </button>
      ))}
    </div>
  );
}

export function SettingField({ label, hint, children }: { label: string; hint?: string; children: ReactNode }) {
  return (
    <div role="group" aria-label={label} className="qv-setting-field">
      <div className="qv-setting-head">
        <span className="eyebrow">{label}</span>
        {hint && <span className="faint-text mono">{hint}</span>}
      </div>
      {children}
    </div>
  );
}

export function EncoderPanel() {
  const { capabilities, capabilitiesError, detecting, refreshCapabilities } = useStudioSettings();
  return (
    <div className="qv-encoders">
      <div className="qv-encoders-head">
        <span className="eyebrow">Encoders détectés</span>
        <button type="button" className="mono" disabled={detecting} onClick={() => void refreshCapabilities()}>
          {detecting ? "Détection…" : "Re-détecter"}
        </button>
      </div>
      {capabilitiesError !== null && (
        <div className="mono qv-tone-magenta">Détection des encoders impossible : {capabilitiesError}</div>
      )}
      <div className="qv-encoder-chips">
        {(Object.keys(ENCODER_LABELS) as ResolvedEncoder[]).map((e) => {
          const on = capabilities?.[e] === true;
          return (
            <span key={e} className={`qv-encoder-chip mono${on ? " qv-available" : ""}`} data-encoder={e} data-available={on}>
              <span className="qv-square" aria-hidden="true" />
              {ENCODER_LABELS[e]}
            </span>
          );
        })}
      </div>
    </div>
  );
}

const RESOLUTIONS = ["p720", "p1080", "p1440"] as const;
const FRAME_RATES = ["fps30", "fps60"] as const;
const BITRATES = ["low", "medium", "high"] as const;

export function StudioSettingsForm({ loaded }: { loaded: StudioSettings }) {
  const { capabilities, save } = useStudioSettings();
  const monitors = useMonitors();
  const [draft, setDraft] = useState<StudioSettings>(loaded);
  const [capText, setCapText] = useState(String(loaded.storageCapGb));
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const notice = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(() => {
    setDraft(loaded);
    setCapText(String(loaded.storageCapGb));
  }, [loaded]);
  useEffect(() => () => void (notice.current && clearTimeout(notice.current)), []);

  const set = <K extends keyof StudioSettings>(key: K, value: StudioSettings[K]) => setDraft((d) => ({ ...d, [key]: value }));
  const buttons = monitorButtons(monitors);

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    const next = { ...draft, storageCapGb: clampStorageCap(capText, loaded.storageCapGb) };
    setSaving(true);
    setError(null);
    try {
      await save(next);
      setSaved(true);
      if (notice.current) clearTimeout(notice.current);
      notice.current = setTimeout(() => setSaved(false), 2500);
    } catch (reason) {
      setError(failureText(reason));
    } finally {
      setSaving(false);
    }
  };

  return (
    // The cap box clamps out-of-range numbers itself: no browser validation.
    <form className="qv-settings-form" noValidate onSubmit={(e) => void submit(e)}>
      <SettingField label="Encoder">
        <ChoiceButtons
          options={encoderChoices(capabilities)}
          labels={ENCODER_PREFERENCE_LABELS}
          value={draft.encoder}
          onChange={(v) => set("encoder", v)}
        />
      </SettingField>
      <SettingField label="Résolution">
        <ChoiceButtons options={RESOLUTIONS} labels={RESOLUTION_LABELS} value={draft.resolution} onChange={(v) => set("resolution", v)} />
      </SettingField>
      <SettingField label="Frame rate">
        <ChoiceButtons options={FRAME_RATES} labels={FRAME_RATE_LABELS} value={draft.fps} onChange={(v) => set("fps", v)} />
      </SettingField>
      <SettingField label="Bitrate">
        <ChoiceButtons options={BITRATES} labels={BITRATE_LABELS} value={draft.bitrate} onChange={(v) => set("bitrate", v)} />
      </SettingField>
      <SettingField label="Raccourci marqueur">
        <HotkeyField value={draft.hotkeyBookmark} onChange={(v) => set("hotkeyBookmark", v)} />
        <p className="qv-help faint-text">
          Pendant une partie, appuie sur ce raccourci pour poser un marqueur à l'instant T (il marche même LoL au premier
          plan). Tu le retrouveras dans la timeline de la vidéo, filtre « Marqueurs » — pour les moments forts sans kill
          (dodge, rotation, outplay) que la détection auto ne voit pas.
        </p>
      </SettingField>
      <SettingField label="Écran de jeu">
        {buttons.length === 0 ? (
          <p className="dim-text">Un seul écran détecté — les notifications s'afficheront dessus.</p>
        ) : (
          <div className="qv-choices">
            {buttons.map((b) => (
              <button
                key={b.index}
                type="button"
                className={`qv-choice mono${b.index === draft.gameMonitor ? " qv-choice-on" : ""}`}
                aria-pressed={b.index === draft.gameMonitor}
                onClick={() => set("gameMonitor", b.index)}
              >
                {b.label} <span className="faint-text qv-monitor-size">{b.size}</span>
              </button>
            ))}
          </div>
        )}
        <p className="qv-help faint-text">
          Les notifications « enregistrement démarré / terminé » s'affichent en haut de cet écran — choisis celui sur
          lequel tu joues.
        </p>
      </SettingField>
      <SettingField label="Limite stockage" hint={`${STORAGE_CAP_MIN_GB}–${STORAGE_CAP_MAX_GB} Go`}>
        <div className="qv-cap">
          <input
            type="number"
            className="mono"
            min={STORAGE_CAP_MIN_GB}
            max={STORAGE_CAP_MAX_GB}
            aria-label="Limite stockage en Go"
            value={capText}
            onChange={(e) => setCapText(e.target.value)}
            onBlur={() => {
              const cap = clampStorageCap(capText, loaded.storageCapGb);
              setCapText(String(cap));
              set("storageCapGb", cap);
            }}
          />
          <span className="mono">Go</span>
        </div>
      </SettingField>
      <div className="qv-settings-actions">
        <div aria-live="polite" className="mono qv-save-status">
          {error !== null ? (
            <span className="qv-tone-magenta">Échec de l'enregistrement : {error}</span>
          ) : saved ? (
            <span className="qv-tone-cyan">Enregistré</span>
          ) : null}
        </div>
        <button
          type="button"
          className="mono"
          disabled={saving}
          onClick={() => {
            setDraft(loaded);
            setCapText(String(loaded.storageCapGb));
          }}
        >
          Réinitialiser
        </button>
        <button type="submit" className="mono qv-button-primary" disabled={saving}>
          {saving ? "Enregistrement…" : "Enregistrer"}
        </button>
      </div>
    </form>
  );
}

export function RecordingSettingsPage() {
  const { settings, loading, error } = useStudioSettings();
  return (
    <div className="qv-settings">
      <div className="eyebrow">Réglages</div>
      <PageTitle>Enregistrement vidéo</PageTitle>
      <p className="dim-text">Encodeur, qualité, raccourci de marqueur, écran capturé et limite de stockage des captures.</p>
      {error !== null ? (
        <Callout variant="error" title="Erreur lecture des paramètres">
          {error}
        </Callout>
      ) : loading || !settings ? (
        <div className="tile">Chargement des paramètres…</div>
      ) : (
        <div className="tile qv-settings-tile">
          <EncoderPanel />
          <hr />
          <StudioSettingsForm loaded={settings} />
        </div>
      )}
    </div>
  );
}
