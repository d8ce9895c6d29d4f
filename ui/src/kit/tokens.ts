// The design tokens for code that needs a value rather than a class (inline
// colours chosen from data, such as a tier's colour).
export const TOKENS = {
  bg: "#08090c",
  "bg-2": "#11131a",
  "bg-3": "#181b24",
  line: "#232733",
  "line-strong": "#353a4a",
  text: "#f4f5f8",
  dim: "#9aa1b1",
  faint: "#757d94",
  cyan: "#00d9ff",
  "cyan-dim": "#007a99",
  magenta: "#ff3d8a",
  amber: "#ffb547",
} as const;

export type Token = keyof typeof TOKENS;

// A token as a CSS value, so the stylesheet stays the one source.
export const cssVar = (token: Token) => `var(--${token})`;

export const ICON_SIZES = { sm: 20, md: 34, xl: 70 } as const;
