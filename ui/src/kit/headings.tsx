import type { ReactNode } from "react";

export function PageTitle({ children }: { children?: ReactNode }) {
  return (
    <h1
      className="display"
      style={{ fontSize: "var(--text-5xl)", lineHeight: 0.9, letterSpacing: "-0.04em", margin: 0 }}
    >
      {children}
    </h1>
  );
}

export function SectionTitle({ children, id }: { children?: ReactNode; id?: string }) {
  return (
    <h2 id={id} className="display-cond" style={{ fontSize: "var(--text-xl)", textTransform: "uppercase" }}>
      {children}
    </h2>
  );
}

export function BigNumber({ children }: { children?: ReactNode }) {
  return (
    <p className="display" style={{ fontSize: "var(--text-3xl)", margin: 0 }}>
      {children}
    </p>
  );
}
