import type { ReactNode } from "react";

export interface ComingSoonProps {
  eyebrow: string;
  title: string;
  description: ReactNode;
  milestone: string;
  children?: ReactNode;
}

export function ComingSoon({ eyebrow, title, description, milestone, children }: ComingSoonProps) {
  return (
    <section className="qv-coming-soon">
      <div className="eyebrow-cyan">{eyebrow}</div>
      <h1 className="display" style={{ fontSize: "var(--text-5xl)", margin: "8px 0" }}>
        {title}
      </h1>
      <p className="dim-text" style={{ fontSize: "var(--text-md)" }}>
        {description}
      </p>
      <div className="tile qv-coming-soon-milestone">
        <span aria-hidden="true" style={{ width: 8, height: 8, background: "var(--amber)", display: "inline-block" }} />
        <span className="eyebrow" style={{ color: "var(--amber)" }}>
          Bientôt · {milestone}
        </span>
      </div>
      {children}
    </section>
  );
}
