// Addresses of the game's public static data. The four hosts come from the
// installation settings; the paths are the services' own.
import { installationSettings } from "../api/settings";
import { SUMMONER_SPELL_NAMES } from "./tables";

const hosts = () => installationSettings().staticData;

export const STATIC_DATA_FALLBACK_VERSION = "15.10.1";

export const versionsUrl = () => `${hosts().dataDragon}/api/versions.json`;
export const profileIconUrl = (version: string, profileIconId: number) =>
  `${hosts().dataDragon}/cdn/${version}/img/profileicon/${profileIconId}.png`;
export const championImageUrl = (version: string, championKey: string) =>
  `${hosts().dataDragon}/cdn/${version}/img/champion/${championKey}.png`;
export const itemIconUrl = (version: string, itemId: number) =>
  `${hosts().dataDragon}/cdn/${version}/img/item/${itemId}.png`;
// A summoner spell, or a champion ability by its id.
export const spellImageUrl = (version: string, spellName: string) =>
  `${hosts().dataDragon}/cdn/${version}/img/spell/${spellName}.png`;
export const mapImageUrl = (version: string, mapId: number) =>
  `${hosts().dataDragon}/cdn/${version}/img/map/map${mapId}.png`;
export const runeIconUrl = (icon: string) => `${hosts().dataDragon}/cdn/img/${icon}`;
export const statShardIconUrl = (icon: string) => `${hosts().dataDragon}/cdn/img/perk-images/StatMods/${icon}`;
export const runesDataUrl = (version: string) => `${hosts().dataDragon}/cdn/${version}/data/fr_FR/runesReforged.json`;
export const championDataUrl = (version: string) => `${hosts().dataDragon}/cdn/${version}/data/fr_FR/champion.json`;
export const championSpellsDataUrl = (version: string, championKey: string) =>
  `${hosts().dataDragon}/cdn/${version}/data/en_US/champion/${championKey}.json`;

export function summonerSpellIconUrl(version: string, spellId: number | null | undefined): string | null {
  if (spellId == null) return null;
  const name = SUMMONER_SPELL_NAMES[spellId];
  return name ? spellImageUrl(version, name) : null;
}

export const championIconUrlById = (championId: number) =>
  `${hosts().communityDragon}/latest/plugins/rcp-be-lol-game-data/global/default/v1/champion-icons/${championId}.png`;

const POSITION_SLUGS: Record<string, string> = {
  TOP: "top",
  JUNGLE: "jungle",
  MIDDLE: "middle",
  BOTTOM: "bottom",
  UTILITY: "utility",
};

export function positionIconUrl(position: string | null | undefined): string | null {
  const slug = position ? POSITION_SLUGS[position.toUpperCase()] : undefined;
  return slug
    ? `${hosts().communityDragon}/latest/plugins/rcp-fe-lol-static-assets/global/default/svg/position-${slug}.svg`
    : null;
}

export const pingIconUrl = (iconSlug: string) =>
  `${hosts().communityDragon}/latest/game/assets/ux/minimap/pings/${iconSlug}.png`;

const MEDAL_TIERS = new Set([
  "iron", "bronze", "silver", "gold", "platinum", "emerald", "diamond", "master", "grandmaster", "challenger",
]);

export function rankMedalUrl(tier: string | null | undefined): string | null {
  const t = tier?.toLowerCase();
  return t && MEDAL_TIERS.has(t) ? `${hosts().medals}/images/medals_new/${t}.png` : null;
}

export const wikiChampionUrl = (championName: string) =>
  `${hosts().wiki}/en-us/${encodeURIComponent(championName)}`;
