// Loaders of the static game data, with the fallbacks that keep screens
// drawing when the services cannot be reached: the version falls back to
// "15.10.1", the runes to an empty map, the abilities to key+Q/W/E/R. Only
// the champion list reports its failure.
import { championClassLabel } from "./tables";
import {
  STATIC_DATA_FALLBACK_VERSION,
  championDataUrl,
  championImageUrl,
  championSpellsDataUrl,
  runeIconUrl,
  runesDataUrl,
  versionsUrl,
} from "./urls";

export interface RuneEntry {
  id: number;
  name: string;
  iconUrl: string;
}
export type RuneMap = ReadonlyMap<number, RuneEntry>;

export interface ChampionAbilities {
  championKey: string;
  spellIds: string[];
}

export interface ChampionListEntry {
  key: string;
  numericId: number;
  name: string;
  title: string;
  tags: string[];
  iconUrl: string;
}

async function fetchJson(url: string): Promise<unknown> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: HTTP ${response.status}`);
  return response.json();
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

export async function fetchStaticDataVersion(): Promise<string> {
  try {
    const list = await fetchJson(versionsUrl());
    if (Array.isArray(list) && typeof list[0] === "string" && list[0] !== "") return list[0];
  } catch {
    // the fallback below
  }
  return STATIC_DATA_FALLBACK_VERSION;
}

function runeEntry(v: unknown): RuneEntry {
  if (!isObject(v) || typeof v.id !== "number" || typeof v.name !== "string" || typeof v.icon !== "string") {
    throw new Error("malformed rune");
  }
  return { id: v.id, name: v.name, iconUrl: runeIconUrl(v.icon) };
}

// Trees and every rune of every slot, in one map: a tree id, a main rune id
// or any other rune id finds its entry with one lookup.
export async function loadRunes(version: string): Promise<RuneMap> {
  try {
    const trees = await fetchJson(runesDataUrl(version));
    if (!Array.isArray(trees)) throw new Error("not a list");
    const map = new Map<number, RuneEntry>();
    for (const tree of trees) {
      const entry = runeEntry(tree);
      map.set(entry.id, entry);
      const slots = (tree as Record<string, unknown>).slots;
      if (!Array.isArray(slots)) throw new Error("no slots");
      for (const slot of slots) {
        const runes = isObject(slot) ? slot.runes : undefined;
        if (!Array.isArray(runes)) throw new Error("no runes");
        for (const rune of runes) {
          const r = runeEntry(rune);
          map.set(r.id, r);
        }
      }
    }
    return map;
  } catch {
    return new Map();
  }
}

export function findRune(map: RuneMap | null | undefined, id: number | null | undefined): RuneEntry | null {
  if (!map || !id) return null;
  return map.get(id) ?? null;
}

export async function loadChampionSpells(version: string, championKey: string): Promise<ChampionAbilities> {
  try {
    const body = await fetchJson(championSpellsDataUrl(version, championKey));
    const champion = isObject(body) && isObject(body.data) ? body.data[championKey] : undefined;
    const spells = isObject(champion) ? champion.spells : undefined;
    if (!Array.isArray(spells)) throw new Error("missing champion data");
    return { championKey, spellIds: spells.map((s) => String((s as { id: unknown }).id)) };
  } catch {
    return { championKey, spellIds: ["Q", "W", "E", "R"].map((k) => championKey + k) };
  }
}

// Failures are passed on: the codex shows them.
export async function loadChampionList(version: string): Promise<ChampionListEntry[]> {
  const body = await fetchJson(championDataUrl(version));
  if (!isObject(body) || !isObject(body.data)) throw new Error("malformed champion list");
  const entries = Object.values(body.data).map((raw): ChampionListEntry => {
    if (!isObject(raw) || typeof raw.id !== "string") throw new Error("malformed champion entry");
    const tags = Array.isArray(raw.tags) ? raw.tags.map((t) => championClassLabel(String(t))) : [];
    return {
      key: raw.id,
      numericId: Number(raw.key),
      name: String(raw.name ?? raw.id),
      title: String(raw.title ?? ""),
      tags,
      iconUrl: championImageUrl(version, raw.id),
    };
  });
  const collator = new Intl.Collator();
  return entries.sort((a, b) => collator.compare(a.name, b.name));
}
