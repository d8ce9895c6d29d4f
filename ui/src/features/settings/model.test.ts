import { describe, expect, it } from "vitest";
import {
  acceleratorFromKeyEvent,
  acceleratorKeyName,
  clampStorageCap,
  encoderChoices,
  formatAccelerator,
  hotkeyStep,
  monitorButtons,
} from "./model";

const press = (key: string, code: string, mods: Partial<Record<"ctrlKey" | "metaKey" | "altKey" | "shiftKey", boolean>> = {}) => ({
  key,
  code,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  shiftKey: false,
  ...mods,
});

describe("clampStorageCap", () => {
  it.each([
    ["3", 5],
    ["900", 500],
    ["12.7", 12],
    ["", 42],
    ["abc", 42],
    ["  77 Go", 77],
    ["-20", 5],
  ])("%j gives %d", (text, cap) => expect(clampStorageCap(text, 42)).toBe(cap));
});

describe("hotkey recording", () => {
  it.each([
    ["KeyA", "A"],
    ["KeyZ", "Z"],
    ["Digit0", "0"],
    ["F1", "F1"],
    ["F24", "F24"],
    ["F25", null],
    ["Space", null],
    ["Numpad1", null],
  ])("the physical key %s is named %j", (code, name) => expect(acceleratorKeyName(code)).toBe(name));

  it.each([
    [press("Control", "ControlLeft", { ctrlKey: true }), { kind: "message", message: "Ajoute une touche…" }],
    [press("B", "KeyB", { ctrlKey: true, shiftKey: true }), { kind: "accept", accelerator: "CmdOrCtrl+Shift+B" }],
    [press("F13", "F13", { altKey: true, ctrlKey: true }), { kind: "accept", accelerator: "CmdOrCtrl+Alt+F13" }],
    [press("b", "KeyB", { metaKey: true }), { kind: "accept", accelerator: "CmdOrCtrl+B" }],
    // A French keyboard: the key marked A sits where Q is on an English one.
    [press("a", "KeyQ", { ctrlKey: true }), { kind: "accept", accelerator: "CmdOrCtrl+Q" }],
    [press(" ", "Space", { shiftKey: true }), { kind: "message", message: expect.stringContaining("Combine au moins un modificateur") }],
    [press("b", "KeyB"), { kind: "message", message: expect.stringContaining("Combine au moins un modificateur") }],
    [press("Escape", "Escape"), { kind: "cancel" }],
  ])("press %#", (e, step) => expect(hotkeyStep(e)).toEqual(step));

  it("never yields an empty accelerator", () => {
    expect(acceleratorFromKeyEvent(press("Escape", "Escape", { ctrlKey: true }))).toBeNull();
  });

  it.each([
    ["", "Aucun"],
    ["CmdOrCtrl+Shift+B", "Ctrl + Maj + B"],
    ["CmdOrCtrl+Alt+F13", "Ctrl + Alt + F13"],
    ["Super+X", "Super + X"],
  ])("%j is shown as %j", (stored, shown) => expect(formatAccelerator(stored)).toBe(shown));
});

describe("choices", () => {
  it("lists the detected hardware encoders between auto and x264", () => {
    expect(encoderChoices({ nvenc: true, amf: false, qsv: false, x264: true })).toEqual(["auto", "nvenc", "x264"]);
    expect(encoderChoices({ nvenc: true, amf: true, qsv: true, x264: false })).toEqual(["auto", "nvenc", "amf", "qsv", "x264"]);
    expect(encoderChoices(null)).toEqual(["auto", "x264"]);
  });

  it("numbers monitors from 1 and stars the primary one", () => {
    const m = (index: number, width: number, height: number, isPrimary: boolean) => ({ index, name: "", width, height, x: 0, y: 0, isPrimary });
    expect(monitorButtons([m(0, 1920, 1080, false), m(1, 2560, 1440, true)])).toEqual([
      { index: 0, label: "Écran 1", size: "1920×1080" },
      { index: 1, label: "Écran 2 ★", size: "2560×1440" },
    ]);
    expect(monitorButtons([m(0, 1920, 1080, true)])).toEqual([]);
  });
});
