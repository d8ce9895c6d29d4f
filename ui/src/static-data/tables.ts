// Small translation tables of the game's identifiers.
import { TOKENS } from "../kit/tokens";

export const SUMMONER_SPELL_NAMES: Readonly<Record<number, string>> = {
  1: "SummonerBoost",
  3: "SummonerExhaust",
  4: "SummonerFlash",
  6: "SummonerHaste",
  7: "SummonerHeal",
  11: "SummonerSmite",
  12: "SummonerTeleport",
  13: "SummonerMana",
  14: "SummonerDot",
  21: "SummonerBarrier",
  32: "SummonerSnowball",
  39: "SummonerSnowURFSnowball_Mark",
};

const QUEUE_LABELS: Readonly<Record<number, string>> = {
  420: "Solo/Duo",
  440: "Flex",
  450: "ARAM",
  400: "Draft",
  700: "Clash",
};

export const formatQueueLabel = (queueId: number) => QUEUE_LABELS[queueId] ?? `Queue ${queueId}`;

export const CHAMPION_CLASS_LABELS: Readonly<Record<string, string>> = {
  Fighter: "Combattant",
  Tank: "Tank",
  Mage: "Mage",
  Assassin: "Assassin",
  Marksman: "Tireur",
  Support: "Support",
};

export const championClassLabel = (tag: string) => CHAMPION_CLASS_LABELS[tag] ?? tag;

export const TIER_COLORS: Readonly<Record<string, string>> = {
  IRON: "#7a7268",
  BRONZE: "#cd8345",
  SILVER: "#b5b8be",
  GOLD: "#e6b045",
  PLATINUM: "#5acdc9",
  EMERALD: "#1fa28a",
  DIAMOND: "#7aa3d8",
  MASTER: "#a157c6",
  GRANDMASTER: "#d52a2a",
  CHALLENGER: "#f4c874",
};

export const tierColor = (tier: string | null | undefined) =>
  (tier && TIER_COLORS[tier.toUpperCase()]) || TOKENS.faint;
