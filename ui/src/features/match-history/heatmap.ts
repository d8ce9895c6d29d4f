// The pure side of the activity heatmap: its window, the grid of local
// calendar days cut into months and weeks, the colours and the texts.
import type { DailyPlay, Season } from "../../api/types";

export const DAY_MS = 86_400_000;
const EMPTY_WINDOW_HOURS = 2880;

export const MONTH_LABELS = ["Jan", "Fév", "Mar", "Avr", "Mai", "Juin", "Juil", "Août", "Sep", "Oct", "Nov", "Déc"] as const;
export const WEEKDAY_LABELS = ["Lun", "Mar", "Mer", "Jeu", "Ven", "Sam", "Dim"] as const;

export type DateFilter = { kind: "day"; date: string } | { kind: "month"; year: number; month: number } | null;

export interface HeatmapWindow {
  start: number;
  end: number;
}

// A listed season spans its own dates (an open one runs to now); anything
// else spans from the first listed season, or the last 2880 hours.
export function heatmapWindow(seasons: readonly Season[], seasonCode: string | null, nowMs: number = Date.now()): HeatmapWindow {
  const season = seasonCode === null ? undefined : seasons.find((s) => s.code === seasonCode);
  if (season) return { start: season.startAt, end: season.endAt ?? nowMs };
  if (seasons.length === 0) return { start: nowMs - EMPTY_WINDOW_HOURS * 3_600_000, end: nowMs };
  return { start: Math.min(...seasons.map((s) => s.startAt)), end: nowMs };
}

export const windowDayCount = (w: HeatmapWindow) => Math.max(1, Math.ceil((w.end - w.start) / DAY_MS));

const two = (n: number) => String(n).padStart(2, "0");

// The local calendar date of an instant, "2025-03-04".
export function localDateText(timeMs: number): string {
  const d = new Date(timeMs);
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
}

export interface HeatmapDay {
  midnight: number;
  date: string;
  record: DailyPlay | null;
}

export interface WeekColumn {
  slots: (HeatmapDay | null)[];
  column: number;
}

export interface MonthGroup {
  year: number;
  month: number;
  label: string;
  weeks: WeekColumn[];
  firstColumn: number;
}

export interface HeatmapGrid {
  months: MonthGroup[];
  columnCount: number;
  totals: { games: number; wins: number; seconds: number };
}

const localMidnight = (timeMs: number) => {
  const d = new Date(timeMs);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
};

// Monday 0 … Sunday 6.
const slotOf = (d: Date) => (d.getDay() + 6) % 7;

const mondayOf = (midnight: number) => {
  const d = new Date(midnight);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() - slotOf(d)).getTime();
};

// Days are walked by calendar date, never by adding 24 hours, so a
// daylight-saving change neither repeats nor skips a square.
export function buildHeatmapGrid(records: readonly DailyPlay[], start: number, end: number, nowMs: number = Date.now()): HeatmapGrid {
  const byDate = new Map(records.map((r) => [r.date, r]));
  const totals = { games: 0, wins: 0, seconds: 0 };
  const months: MonthGroup[] = [];
  const first = new Date(localMidnight(start));
  const last = localMidnight(Math.min(end, nowMs));
  let column = 1;
  for (let i = 0; ; i++) {
    const day = new Date(first.getFullYear(), first.getMonth(), first.getDate() + i);
    const midnight = day.getTime();
    if (midnight > last) break;
    const date = localDateText(midnight);
    const record = byDate.get(date) ?? null;
    if (record) {
      totals.games += record.games;
      totals.wins += record.wins;
      totals.seconds += record.seconds;
    }
    let group = months[months.length - 1];
    if (!group || group.year !== day.getFullYear() || group.month !== day.getMonth()) {
      // Column 2 for the first month, then one empty column between months.
      column += months.length === 0 ? 1 : 2;
      group = { year: day.getFullYear(), month: day.getMonth(), label: MONTH_LABELS[day.getMonth()], weeks: [], firstColumn: column };
      months.push(group);
    }
    let week = group.weeks[group.weeks.length - 1];
    const weekFirst = week?.slots.find((s): s is HeatmapDay => s !== null);
    if (!week || !weekFirst || mondayOf(weekFirst.midnight) !== mondayOf(midnight)) {
      if (week) column += 1;
      week = { slots: [null, null, null, null, null, null, null], column };
      group.weeks.push(week);
    }
    week.slots[slotOf(day)] = { midnight, date, record };
  }
  return { months, columnCount: months.length === 0 ? 0 : column - 1, totals };
}

const MAGENTA = [255, 61, 138];
const GREY = [100, 100, 110];
const CYAN = [0, 217, 255];
export const EMPTY_DAY_COLOR = "rgba(255, 255, 255, 0.04)";

const mix = (a: number[], b: number[], t: number) => a.map((x, i) => Math.floor(x + (b[i] - x) * t + 0.5));

export function winRateColor(record: Pick<DailyPlay, "games" | "wins"> | null | undefined): string {
  if (!record || record.games <= 0) return EMPTY_DAY_COLOR;
  const r = Math.min(1, Math.max(0, record.wins / record.games));
  const [red, green, blue] = r < 0.5 ? mix(MAGENTA, GREY, 2 * r) : mix(GREY, CYAN, 2 * (r - 0.5));
  return `rgb(${red}, ${green}, ${blue})`;
}

export const LEGEND_POINTS = [0, 0.25, 0.5, 0.75, 1] as const;
export const legendColor = (r: number) => winRateColor({ games: 1000, wins: r * 1000 });

const dateOf = (text: string) => {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  return m ? new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3])) : null;
};

// "lun. 03 mars".
export function formatHeatmapDay(date: string): string {
  const d = dateOf(date);
  if (!d) return date;
  return d.toLocaleDateString("fr-FR", { weekday: "short", day: "2-digit", month: "short" });
}

// "03 mars 2025".
export function formatHeatmapDate(timeMs: number): string {
  return new Date(timeMs).toLocaleDateString("fr-FR", { day: "2-digit", month: "short", year: "numeric" });
}

export function dayLabel(day: HeatmapDay, today: string): string {
  let text = formatHeatmapDay(day.date);
  if (day.date === today) text += " · aujourd'hui";
  const r = day.record;
  if (r && r.games > 0) {
    text += ` · ${r.games} games · ${r.wins}W ${r.games - r.wins}L · ${Math.round((100 * r.wins) / r.games)}% WR`;
  } else {
    text += " · pas de game";
  }
  return text;
}

export function playTimeText(seconds: number): string {
  return `${Math.floor(seconds / 3600)}h${Math.floor((seconds % 3600) / 60)}min`;
}

export function filterLabel(filter: DateFilter): string {
  if (!filter) return "";
  return filter.kind === "day" ? formatHeatmapDay(filter.date) : `${MONTH_LABELS[filter.month]} ${filter.year}`;
}

// Left: the chosen season, or the first listed; right: the first other one.
export function comparisonDefaults(seasons: readonly Season[], seasonCode: string | null): { left: string | null; right: string | null } {
  const left = seasonCode ?? seasons[0]?.code ?? null;
  const right = seasons.find((s) => s.code !== left)?.code ?? null;
  return { left, right };
}
