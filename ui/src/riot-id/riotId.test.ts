import { describe, expect, it } from "vitest";
import {
  formatRiotId,
  normalizeTag,
  parseRiotIdQuery,
  profilePath,
  typedProfilePath,
  splitAtHash,
  validateGameName,
  validateRiotId,
  validateTagLine,
} from "./riotId";

describe("validateGameName", () => {
  it.each([
    ["", "Nom requis"],
    ["   ", "Nom requis"],
    ["ab", "Minimum 3 caractères"],
    ["  ab  ", "Minimum 3 caractères"],
    ["a".repeat(17), "Maximum 16 caractères"],
    // Length wins over the later rules.
    ["a  b", "Pas d'espaces consécutifs"],
    ["ab\t\tcd", "Pas d'espaces consécutifs"],
    ["ab\u0001cd", "Caractères de contrôle interdits"],
    ["abc\u007f", "Caractères de contrôle interdits"],
    ["Foo Bar", null],
    ["Nova Lumière", null],
    ["a".repeat(16), null],
    ["  Zéphyr  ", null],
    // Sixteen astral characters are sixteen, not thirty-two.
    ["😀".repeat(16), null],
    ["😀".repeat(17), "Maximum 16 caractères"],
    ["😀😀", "Minimum 3 caractères"],
  ])("%j -> %j", (name, message) => {
    expect(validateGameName(name)).toBe(message);
  });
});

describe("validateTagLine", () => {
  it.each([
    ["", "Tag requis"],
    ["#", "Tag requis"],
    ["ab", "Minimum 3 caractères"],
    ["abcdef", "Maximum 5 caractères"],
    ["ab-c", "Lettres et chiffres uniquement"],
    ["éuw", "Lettres et chiffres uniquement"],
    ["#abc", null],
    [" euw1 ", null],
    ["EUW", null],
    ["12345", null],
    // Only one "#" goes.
    ["##abc", "Lettres et chiffres uniquement"],
  ])("%j -> %j", (tag, message) => {
    expect(validateTagLine(tag)).toBe(message);
  });
});

describe("validateRiotId", () => {
  it("is valid only when neither part has an error", () => {
    expect(validateRiotId("Foo Bar", "euw1")).toEqual({ valid: true, nameError: null, tagError: null });
    expect(validateRiotId("ab", "euw")).toEqual({ valid: false, nameError: "Minimum 3 caractères", tagError: null });
    expect(validateRiotId("Foo", "")).toEqual({ valid: false, nameError: null, tagError: "Tag requis" });
  });
});

describe("Riot ID texts", () => {
  it.each([
    ["  #euw ", "euw"],
    ["#EUW1", "EUW1"],
    ["euw", "euw"],
    ["##x", "#x"],
  ])("normalizeTag(%j) = %j", (tag, out) => {
    expect(normalizeTag(tag)).toBe(out);
  });

  it.each([
    [" Foo Bar ", " #euw1", "Foo Bar#EUW1"],
    ["Zéphyr", "euw", "Zéphyr#EUW"],
  ])("formatRiotId(%j, %j) = %j", (name, tag, out) => {
    expect(formatRiotId(name, tag)).toBe(out);
  });

  it.each([
    ["Foo", null],
    ["Foo #euw", { name: "Foo ", tag: "euw" }],
    ["a#b#c", { name: "a", tag: "b#c" }],
    ["#", { name: "", tag: "" }],
  ])("splitAtHash(%j)", (text, out) => {
    expect(splitAtHash(text)).toEqual(out);
  });

  it.each([
    ["  Foo Bar # euw1 ", { name: "Foo Bar", tag: "euw1" }],
    ["  Foo  ", { name: "Foo", tag: "" }],
    ["Foo#", { name: "Foo", tag: "" }],
    [" # x ", { name: "", tag: "x" }],
    ["a # b # c", { name: "a", tag: "b # c" }],
  ])("parseRiotIdQuery(%j)", (text, out) => {
    expect(parseRiotIdQuery(text)).toEqual(out);
  });

  it.each([
    ["Foo Bar", "euw1", "/p/Foo%20Bar/euw1", "/p/Foo%20Bar/EUW1"],
    ["a/b?c#", "#x%y", "/p/a%2Fb%3Fc%23/%23x%25y", "/p/a%2Fb%3Fc%23/X%25Y"],
    ["Zéphyr", "EUW", "/p/Z%C3%A9phyr/EUW", "/p/Z%C3%A9phyr/EUW"],
    [" Two Words ", " #euw ", "/p/%20Two%20Words%20/%20%23euw%20", "/p/Two%20Words/EUW"],
  ])("profile paths of %j #%j: as given and as typed", (name, tag, given, typed) => {
    expect(profilePath(name, tag)).toBe(given);
    expect(typedProfilePath(name, tag)).toBe(typed);
  });
});
