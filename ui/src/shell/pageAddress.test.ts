// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { settlePageAddress } from "./pageAddress";

describe("settlePageAddress", () => {
  afterEach(() => window.history.replaceState(null, "", "/"));

  it.each([
    ["/index.html", "/"],
    ["/index.html?a=1#/kit?riotId=Z%C3%A9phyr%23EUW", "/?a=1#/kit?riotId=Z%C3%A9phyr%23EUW"],
    ["/p/Foo%20Bar/EUW1?season=all", "/p/Foo%20Bar/EUW1?season=all"],
    ["/index.html/x", "/index.html/x"],
  ])("%s becomes %s, in place", (from, to) => {
    window.history.pushState({ mark: 1 }, "", from);
    const length = window.history.length;
    settlePageAddress();
    expect(window.location.pathname + window.location.search + window.location.hash).toBe(to);
    expect(window.history.length).toBe(length);
    expect(window.history.state).toEqual({ mark: 1 });
  });
});
