// The build tab's tables and its two orders: purchases grouped in time and
// abilities levelled.
import type { PingCounts } from "../../api/types";
import type { IconName } from "../../kit";
import type { TimelineItemEvent, TimelineSkillLevel } from "./timelineTypes";

// Consumables, wards and trinkets that the build order leaves out.
export const BUILD_EXCLUDED_ITEMS: ReadonlySet<number> = new Set([
  2003, 2010, 2055, 2056, 2138, 2139, 2140, 3340, 3363, 3364, 3513,
]);

export const BUILD_GROUP_WINDOW_MS = 30000;

export const STAT_SHARDS: Readonly<Record<number, { name: string; icon: string }>> = {
  5008: { name: "Force adaptative", icon: "StatModsAdaptiveForceIcon.png" },
  5005: { name: "Vitesse d'attaque", icon: "StatModsAttackSpeedIcon.png" },
  5007: { name: "Hâte de compétences", icon: "StatModsCDRScalingIcon.png" },
  5002: { name: "Armure", icon: "StatModsArmorIcon.png" },
  5003: { name: "Résistance magique", icon: "StatModsMagicResIcon.png" },
  5001: { name: "Vie évolutive", icon: "StatModsHealthScalingIcon.png" },
  5011: { name: "Vie", icon: "StatModsHealthScalingIcon.png" },
  5013: { name: "Tenacité & rés. ralentissement", icon: "StatModsTenacityIcon.png" },
};

export type ColorToken = "amber" | "magenta" | "cyan" | "dim";

export interface PingKind {
  key: keyof PingCounts;
  label: string;
  icon: string;
  glyph: string;
  // Drawn instead of the glyph where fonts commonly lack it (emoji).
  mark?: IconName;
  color: ColorToken;
}

export const PING_KINDS: readonly PingKind[] = [
  { key: "allIn", label: "Tout-en-un", icon: "all_in", glyph: "⚔", color: "amber" },
  { key: "push", label: "Pousser", icon: "push", glyph: "↑", color: "amber" },
  { key: "retreat", label: "Repli", icon: "retreat", glyph: "↓", color: "magenta" },
  { key: "onMyWay", label: "J'arrive", icon: "on_my_way_new", glyph: "→", color: "cyan" },
  { key: "assistMe", label: "À l'aide", icon: "assist", glyph: "!", color: "amber" },
  { key: "enemyMissing", label: "Ennemi disparu", icon: "mia_new", glyph: "?", color: "magenta" },
  { key: "danger", label: "Danger", icon: "caution", glyph: "⚠", color: "magenta" },
  { key: "getBack", label: "Reviens", icon: "get_back_small", glyph: "←", color: "magenta" },
  { key: "hold", label: "Tenir", icon: "hold", glyph: "⏸", mark: "pause", color: "dim" },
  { key: "enemyVision", label: "Vision ennemie", icon: "enemychampsighted", glyph: "◉", color: "magenta" },
  { key: "needVision", label: "Vision requise", icon: "need_ward", glyph: "👁", mark: "eye", color: "cyan" },
  { key: "visionCleared", label: "Vision nettoyée", icon: "cleared", glyph: "✓", color: "cyan" },
  { key: "command", label: "Commande", icon: "target", glyph: "▷", color: "dim" },
  { key: "basic", label: "Basique", icon: "ring", glyph: "●", color: "dim" },
];

export const pingTotal = (pings: PingCounts | null | undefined) =>
  PING_KINDS.reduce((sum, k) => sum + (pings?.[k.key] ?? 0), 0);

export interface Purchase {
  itemId: number;
  timestampMs: number;
}

export interface PurchaseGroup {
  firstMs: number;
  items: Purchase[];
}

export function buildPurchaseGroups(events: readonly TimelineItemEvent[]): PurchaseGroup[] {
  // A stable sort: events of the same time keep their order.
  const sorted = events.map((e, i) => [e, i] as const).sort((a, b) => a[0].timestampMs - b[0].timestampMs || a[1] - b[1]);
  const purchases: Purchase[] = [];
  for (const [e] of sorted) {
    if (e.kind === "PURCHASE") {
      purchases.push({ itemId: e.itemId, timestampMs: e.timestampMs });
    } else if (e.kind === "UNDO" && e.beforeId) {
      for (let i = purchases.length - 1; i >= 0; i--) {
        if (purchases[i].itemId === e.beforeId) {
          purchases.splice(i, 1);
          break;
        }
      }
    }
  }
  const groups: PurchaseGroup[] = [];
  let lastMs = 0;
  for (const p of purchases.filter((p) => !BUILD_EXCLUDED_ITEMS.has(p.itemId))) {
    const current = groups[groups.length - 1];
    if (current && p.timestampMs - lastMs <= BUILD_GROUP_WINDOW_MS) current.items.push(p);
    else groups.push({ firstMs: p.timestampMs, items: [p] });
    lastMs = p.timestampMs;
  }
  return groups;
}

export const SKILL_LETTERS = ["Q", "W", "E", "R"] as const;
export const SKILL_COLORS = ["var(--cyan)", "var(--magenta)", "var(--amber)", "#ffffff"] as const;
export const GRID_LEVELS = 18;

// ranks[slot index][level - 1]: the rank reached at that level, or 0.
export function skillRanks(levels: readonly TimelineSkillLevel[]): number[][] {
  const slotOfLevel = new Map<number, number>();
  for (const l of levels) slotOfLevel.set(l.championLevel, l.skillSlot);
  const ranks = SKILL_LETTERS.map(() => new Array<number>(GRID_LEVELS).fill(0));
  const counters = [0, 0, 0, 0];
  for (let level = 1; level <= GRID_LEVELS; level++) {
    const slot = slotOfLevel.get(level);
    if (slot == null || slot < 1 || slot > 4) continue;
    counters[slot - 1] += 1;
    ranks[slot - 1][level - 1] = counters[slot - 1];
  }
  return ranks;
}

export interface GridPosition {
  row: number;
  col: number;
}

// The skill grid's keyboard: the new position, or null for a key it leaves alone.
export function gridKeyMove(pos: GridPosition, key: string): GridPosition | null {
  const clamp = (v: number, max: number) => Math.min(max, Math.max(0, v));
  switch (key) {
    case "ArrowLeft":
      return { row: pos.row, col: clamp(pos.col - 1, GRID_LEVELS - 1) };
    case "ArrowRight":
      return { row: pos.row, col: clamp(pos.col + 1, GRID_LEVELS - 1) };
    case "ArrowUp":
      return { row: clamp(pos.row - 1, 3), col: pos.col };
    case "ArrowDown":
      return { row: clamp(pos.row + 1, 3), col: pos.col };
    case "Home":
      return { row: pos.row, col: 0 };
    case "End":
      return { row: pos.row, col: GRID_LEVELS - 1 };
    default:
      return null;
  }
}
