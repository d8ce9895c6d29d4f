// The running program's version, as the shell announced it to the page; the
// interface build's own version (the same number) when opened outside it.
declare const __APP_VERSION__: string;

export function appVersion(): string {
  const announced = typeof window === "undefined" ? undefined : window.__QUORVANE__?.version;
  if (typeof announced === "string" && announced !== "") return announced;
  return typeof __APP_VERSION__ === "string" ? __APP_VERSION__ : "";
}
