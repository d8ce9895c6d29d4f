// The label of the window this page runs in, as the shell announced it before
// any page script ran. A page opened outside the shell counts as "main".
export type WindowLabel = "main" | "overlay";

export function currentWindowLabel(): WindowLabel {
  const label = typeof window === "undefined" ? undefined : window.__QUORVANE__?.label;
  return label === "overlay" ? "overlay" : "main";
}
