import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_SETTINGS, setInstallationSettingsForTests } from "../api/settings";
import { fetchStaticDataVersion, findRune, loadChampionList, loadChampionSpells, loadRunes } from "./loaders";
import {
  championIconUrlById, championImageUrl, positionIconUrl, rankMedalUrl, summonerSpellIconUrl, wikiChampionUrl,
} from "./urls";

const HOSTS = { dataDragon: "https://dd", communityDragon: "https://cd", medals: "https://md", wiki: "https://wk" };
let routes: Record<string, () => Response>;
let asked: string[];

beforeEach(() => {
  setInstallationSettingsForTests({ ...DEFAULT_SETTINGS, staticData: HOSTS });
  routes = {};
  asked = [];
  vi.stubGlobal("fetch", async (url: string) => {
    asked.push(url);
    const route = routes[url];
    if (!route) throw new TypeError("Load failed");
    return route();
  });
});

afterEach(() => {
  vi.unstubAllGlobals();
  setInstallationSettingsForTests(undefined);
});

const json = (body: unknown, status = 200) => () => new Response(JSON.stringify(body), { status });

describe("URL builders", () => {
  it("build the services' paths", () => {
    expect(championImageUrl("15.1.1", "Ahri")).toBe("https://dd/cdn/15.1.1/img/champion/Ahri.png");
    expect(summonerSpellIconUrl("15.1.1", 4)).toBe("https://dd/cdn/15.1.1/img/spell/SummonerFlash.png");
    expect(summonerSpellIconUrl("15.1.1", 2)).toBeNull();
    expect(summonerSpellIconUrl("15.1.1", null)).toBeNull();
    expect(championIconUrlById(103)).toBe(
      "https://cd/latest/plugins/rcp-be-lol-game-data/global/default/v1/champion-icons/103.png",
    );
    expect(positionIconUrl("utility")).toBe(
      "https://cd/latest/plugins/rcp-fe-lol-static-assets/global/default/svg/position-utility.svg",
    );
    expect(positionIconUrl("MID")).toBeNull();
    expect(rankMedalUrl("Emerald")).toBe("https://md/images/medals_new/emerald.png");
    expect(rankMedalUrl("UNRANKED")).toBeNull();
    expect(wikiChampionUrl("Kai'Sa / Nunu & Willump")).toBe("https://wk/en-us/Kai'Sa%20%2F%20Nunu%20%26%20Willump");
  });
});

describe("fetchStaticDataVersion", () => {
  it.each([
    ["the first of the list", json(["15.12.1", "15.11.1"]), "15.12.1"],
    ["an empty list", json([]), "15.10.1"],
    ["not JSON", () => new Response("<html>"), "15.10.1"],
    ["an error status", json({}, 500), "15.10.1"],
    ["an object", json({ v: 1 }), "15.10.1"],
    ["no service", undefined, "15.10.1"],
  ])("%s", async (_case, route, version) => {
    if (route) routes["https://dd/api/versions.json"] = route;
    await expect(fetchStaticDataVersion()).resolves.toBe(version);
  });
});

describe("loadRunes", () => {
  const url = "https://dd/cdn/15.1.1/data/fr_FR/runesReforged.json";
  it("maps trees and every rune of every slot, later ids replacing earlier ones", async () => {
    routes[url] = json([
      { id: 8100, name: "Domination", icon: "d.png", slots: [{ runes: [{ id: 8112, name: "Électrocution", icon: "e.png" }] }] },
      { id: 8000, name: "Précision", icon: "p.png", slots: [{ runes: [{ id: 8112, name: "Remplacée", icon: "r.png" }] }, { runes: [] }] },
    ]);
    const map = await loadRunes("15.1.1");
    expect([...map.keys()]).toEqual([8100, 8112, 8000]);
    expect(map.get(8112)).toEqual({ id: 8112, name: "Remplacée", iconUrl: "https://dd/cdn/img/r.png" });
    expect(findRune(map, 8100)?.name).toBe("Domination");
    expect(findRune(map, 1)).toBeNull();
    expect(findRune(null, 8100)).toBeNull();
    expect(findRune(new Map([[0, { id: 0, name: "zero", iconUrl: "" }]]), 0)).toBeNull();
  });

  it.each([
    ["no service", undefined],
    ["not a list", json({})],
    ["a tree without slots", json([{ id: 1, name: "x", icon: "i" }])],
    ["a rune without id", json([{ id: 1, name: "x", icon: "i", slots: [{ runes: [{ name: "y", icon: "j" }] }] }])],
  ])("gives an empty map for %s", async (_case, route) => {
    if (route) routes[url] = route;
    await expect(loadRunes("15.1.1")).resolves.toEqual(new Map());
  });
});

describe("loadChampionSpells", () => {
  const url = "https://dd/cdn/15.1.1/data/en_US/champion/Ahri.json";
  it("reads the ability ids in order", async () => {
    routes[url] = json({ data: { Ahri: { spells: [{ id: "AhriQ" }, { id: "AhriW" }, { id: "AhriE" }, { id: "AhriR" }] } } });
    await expect(loadChampionSpells("15.1.1", "Ahri")).resolves.toEqual({
      championKey: "Ahri", spellIds: ["AhriQ", "AhriW", "AhriE", "AhriR"],
    });
  });

  it.each([
    ["no service", undefined],
    ["another champion", json({ data: { Zed: { spells: [] } } })],
    ["spells not a list", json({ data: { Ahri: { spells: {} } } })],
  ])("falls back to key + QWER for %s", async (_case, route) => {
    if (route) routes[url] = route;
    await expect(loadChampionSpells("15.1.1", "Ahri")).resolves.toEqual({
      championKey: "Ahri", spellIds: ["AhriQ", "AhriW", "AhriE", "AhriR"],
    });
  });
});

describe("loadChampionList", () => {
  const url = "https://dd/cdn/15.1.1/data/fr_FR/champion.json";
  it("builds sorted entries with translated classes", async () => {
    routes[url] = json({
      data: {
        Zed: { id: "Zed", key: "238", name: "Zed", title: "le maître des ombres", tags: ["Assassin"] },
        Ahri: { id: "Ahri", key: "103", name: "Ahri", title: "le renard à neuf queues", tags: ["Mage", "Assassin"] },
        Elise: { id: "Elise", key: "60", name: "Élise", title: "la reine araignée", tags: ["Mage", "Fighter"] },
      },
    });
    const list = await loadChampionList("15.1.1");
    expect(list.map((c) => c.name)).toEqual(["Ahri", "Élise", "Zed"]);
    expect(list[1]).toEqual({
      key: "Elise", numericId: 60, name: "Élise", title: "la reine araignée", tags: ["Mage", "Combattant"],
      iconUrl: "https://dd/cdn/15.1.1/img/champion/Elise.png",
    });
  });

  it("passes failures on", async () => {
    await expect(loadChampionList("15.1.1")).rejects.toThrow();
    routes[url] = json({ nodata: 1 });
    await expect(loadChampionList("15.1.1")).rejects.toThrow("malformed champion list");
  });
});
