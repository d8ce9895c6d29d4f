import type { ReactNode } from "react";

export type CalloutVariant = "info" | "warning" | "error";

const VARIANTS: Record<CalloutVariant, { glyph: string; colour: string; label: string }> = {
  info: { glyph: "ℹ", colour: "var(--cyan)", label: "Information" },
  warning: { glyph: "⚠", colour: "var(--amber)", label: "Attention" },
  error: { glyph: "✕", colour: "var(--magenta)", label: "Erreur" },
};

export interface CalloutProps {
  variant?: CalloutVariant;
  title?: string;
  children?: ReactNode;
}

export function Callout({ variant = "info", title, children }: CalloutProps) {
  const v = VARIANTS[variant];
  return (
    <div
      role={variant === "error" ? "alert" : "note"}
      className={`qv-callout qv-callout-${variant}`}
      style={{
        borderLeft: `3px solid ${v.colour}`,
        background: `color-mix(in srgb, ${v.colour} 7%, var(--bg-2))`,
      }}
    >
      <span className="qv-callout-glyph" aria-hidden="true" style={{ color: v.colour }}>
        {v.glyph}
      </span>
      <div>
        {title ? (
          <div className="eyebrow" style={{ color: v.colour }}>
            {title}
          </div>
        ) : (
          <span className="sr-only">{v.label}</span>
        )}
        <div className="qv-callout-body">{children}</div>
      </div>
    </div>
  );
}
