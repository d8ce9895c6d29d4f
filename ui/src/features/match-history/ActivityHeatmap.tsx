import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { DailyPlay } from "../../api/types";
import { Icon } from "../../kit";
import { copyNodeAsPng } from "./copyPng";
import {
  EMPTY_DAY_COLOR,
  LEGEND_POINTS,
  WEEKDAY_LABELS,
  buildHeatmapGrid,
  dayLabel,
  filterLabel,
  formatHeatmapDate,
  legendColor,
  localDateText,
  playTimeText,
  winRateColor,
  type DateFilter,
  type HeatmapDay,
} from "./heatmap";
import { wonHalf } from "./model";

type CopyState = "idle" | "copying" | "copied" | "error";

const COPY_TEXT: Record<CopyState, ReactNode> = {
  idle: (
    <>
      <Icon name="clipboard" /> COPIER PNG
    </>
  ),
  copying: "COPIE…",
  copied: "✓ COPIÉ",
  error: "✕ ERREUR",
};
const COPY_CLASS: Record<CopyState, string> = { idle: "", copying: "", copied: " win-text", error: " loss-text" };
const COPIED_MS = 1800;
const FAILED_MS = 2400;

export interface ActivityHeatmapProps {
  records: readonly DailyPlay[];
  start: number;
  end: number;
  selected: DateFilter;
  onSelect?: (filter: DateFilter) => void;
}

function outlineOf(selected: boolean, hovered: boolean, today: boolean): { outline: string; outlineOffset: number } {
  if (selected) return { outline: "2px solid var(--text)", outlineOffset: 1 };
  if (hovered) return { outline: "2px solid var(--amber)", outlineOffset: -2 };
  if (today) return { outline: "2px solid rgba(244, 245, 248, 0.55)", outlineOffset: -2 };
  return { outline: "1px solid rgba(255,255,255,0.03)", outlineOffset: -1 };
}

export function ActivityHeatmap({ records, start, end, selected, onSelect }: ActivityHeatmapProps) {
  const tileRef = useRef<HTMLElement>(null);
  const [today] = useState(() => localDateText(Date.now()));
  const [hovered, setHovered] = useState<string | null>(null);
  const [copy, setCopy] = useState<CopyState>("idle");
  const copying = useRef(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => {
    if (timer.current) clearTimeout(timer.current);
  }, []);

  const grid = useMemo(() => buildHeatmapGrid(records, start, end), [records, start, end]);
  const { games, wins, seconds } = grid.totals;
  const selectedDay = selected?.kind === "day" ? selected.date : null;

  const settle = (state: CopyState, afterMs: number) => {
    setCopy(state);
    timer.current = setTimeout(() => setCopy("idle"), afterMs);
  };
  const onCopy = async () => {
    if (copying.current || !tileRef.current) return;
    copying.current = true;
    if (timer.current) clearTimeout(timer.current);
    setCopy("copying");
    try {
      await copyNodeAsPng(tileRef.current);
      settle("copied", COPIED_MS);
    } catch (error) {
      console.error("clipboard copy failed", error);
      settle("error", FAILED_MS);
    } finally {
      copying.current = false;
    }
  };

  const clickDay = (day: HeatmapDay) => {
    if (!onSelect || !day.record || day.record.games <= 0) return;
    onSelect(selectedDay === day.date ? null : { kind: "day", date: day.date });
  };

  const wr = games > 0 ? Math.round((100 * wins) / games) : null;

  return (
    <section ref={tileRef} className="tile qv-hm" aria-label="Activité récente">
      <div className="qv-hm-head">
        <div>
          <div className="eyebrow">ACTIVITÉ RÉCENTE</div>
          <div className="mono dim-text qv-hm-range">
            {formatHeatmapDate(start)} → {formatHeatmapDate(end)}
          </div>
        </div>
        <div className="qv-hm-actions">
          {selected && onSelect && (
            <button type="button" className="qv-chip mono focus-ring" onClick={() => onSelect(null)}>
              ✕ FILTRE {filterLabel(selected)}
            </button>
          )}
          <button
            type="button"
            className={`qv-chip mono focus-ring${COPY_CLASS[copy]}`}
            aria-label="Copier la heatmap en PNG dans le presse-papier"
            disabled={copy === "copying"}
            onClick={() => void onCopy()}
          >
            {COPY_TEXT[copy]}
          </button>
        </div>
      </div>
      <div className="sr-only" aria-live="polite">
        {copy === "copied" ? "Heatmap copiée dans le presse-papier" : copy === "error" ? "Échec de la copie de la heatmap" : ""}
      </div>
      <div className="qv-hm-scroll">
        <div className="qv-hm-grid" style={{ gridTemplateColumns: `40px repeat(${grid.columnCount}, 22px)` }}>
          {WEEKDAY_LABELS.map((label, i) => (
            <span key={label + i} className="mono faint-text qv-hm-wd" style={{ gridColumn: 1, gridRow: i + 2 }}>
              {label}
            </span>
          ))}
          {grid.months.map((m) => {
            const pressed = selected?.kind === "month" && selected.year === m.year && selected.month === m.month;
            const label = (
              <span className={`mono qv-hm-month${pressed ? " qv-hm-month-on" : ""}`}>{m.label}</span>
            );
            return [
              onSelect ? (
                <button
                  key={`m${m.year}-${m.month}`}
                  type="button"
                  className="qv-hm-month-btn focus-ring"
                  style={{ gridColumn: m.firstColumn, gridRow: 1 }}
                  title={`Filtrer sur ${m.label} ${m.year}`}
                  aria-pressed={pressed}
                  onClick={() => onSelect(pressed ? null : { kind: "month", year: m.year, month: m.month })}
                >
                  {label}
                </button>
              ) : (
                <span key={`m${m.year}-${m.month}`} style={{ gridColumn: m.firstColumn, gridRow: 1 }}>
                  {label}
                </span>
              ),
              ...m.weeks.flatMap((w) =>
                w.slots.map((day, slot) => {
                  if (!day) return null;
                  const played = !!day.record && day.record.games > 0;
                  const isSelected = day.date === selectedDay;
                  return (
                    <button
                      key={day.date}
                      type="button"
                      className="qv-hm-day"
                      data-date={day.date}
                      aria-label={dayLabel(day, today)}
                      aria-pressed={isSelected}
                      style={{
                        gridColumn: w.column,
                        gridRow: slot + 2,
                        background: winRateColor(day.record),
                        cursor: played && onSelect ? "pointer" : "default",
                        ...outlineOf(isSelected, played && hovered === day.date, day.date === today),
                      }}
                      onMouseEnter={played ? () => setHovered(day.date) : undefined}
                      onMouseLeave={played ? () => setHovered(null) : undefined}
                      onClick={() => clickDay(day)}
                    />
                  );
                }),
              ),
            ];
          })}
        </div>
      </div>
      <dl className="qv-hm-totals">
        <div>
          <dt className="eyebrow">GAMES JOUÉES</dt>
          <dd className="display">{games.toLocaleString()}</dd>
        </div>
        <div>
          <dt className="eyebrow">TEMPS DE JEU</dt>
          <dd className="display">{playTimeText(seconds)}</dd>
        </div>
        <div>
          <dt className="eyebrow">WR GLOBAL</dt>
          <dd className={`display ${wr === null ? "faint-text" : wonHalf(wins, games) ? "win-text" : "loss-text"}`}>
            {wr === null ? "—" : `${wr}%`}
          </dd>
        </div>
      </dl>
      <div className="qv-hm-legend mono faint-text">
        <span>0% WR</span>
        {LEGEND_POINTS.map((r) => (
          <span key={r} className="qv-hm-swatch" style={{ width: 14, height: 14, background: legendColor(r) }} />
        ))}
        <span>100% WR</span>
        <span className="qv-hm-swatch" style={{ width: 12, height: 12, background: EMPTY_DAY_COLOR }} />
        <span>pas de game</span>
        <span className="qv-hm-hint">Clique une cellule pour filtrer la liste de games par jour</span>
      </div>
    </section>
  );
}
