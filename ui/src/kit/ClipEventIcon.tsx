import type { ReactNode } from "react";

// One line motif per kind of clip event; any other kind is a flag.
const SWORD = (
  <>
    <path d="M12 2l2.5 3v9h-5V5z" fill="currentColor" />
    <path d="M7 14h10M12 14v5M10 21h4" />
  </>
);

const MOTIFS: Record<string, ReactNode> = {
  kill: SWORD,
  double_kill: SWORD,
  triple_kill: SWORD,
  quadra_kill: SWORD,
  penta_kill: SWORD,
  death: (
    <>
      <path d="M5 11a7 7 0 1 1 14 0v4h-3v4H8v-4H5z" />
      <circle cx="9.5" cy="11" r="1.5" fill="currentColor" />
      <circle cx="14.5" cy="11" r="1.5" fill="currentColor" />
      <path d="M10.5 19v-2M13.5 19v-2" />
    </>
  ),
  assist: <path d="M4 4l16 16M20 4L4 20M4 4v4M4 4h4M20 4v4M20 4h-4" />,
  first_blood: (
    <>
      <path d="M12 3c3.5 5 6 8 6 11a6 6 0 0 1-12 0c0-3 2.5-6 6-11z" />
      <path d="M9.5 14.5a2.5 2.5 0 0 0 2 2.5" />
    </>
  ),
  ace: (
    <>
      <path d="M3 18l2-10 4.5 4L12 6l2.5 6L19 8l2 10z" />
      <circle cx="7" cy="15" r="0.8" fill="currentColor" />
      <circle cx="12" cy="15" r="0.8" fill="currentColor" />
      <circle cx="17" cy="15" r="0.8" fill="currentColor" />
    </>
  ),
  dragon: (
    <>
      <path d="M4 14c2-6 7-9 14-9-2 2-2 4 0 5l-3 2 3 4c-4 1-8 0-10-2l-2 3z" />
      <circle cx="13" cy="9" r="0.9" fill="currentColor" />
    </>
  ),
  baron: (
    <>
      <path d="M6 4l2 5M18 4l-2 5M6 10h12v5a6 6 0 0 1-12 0z" />
      <path d="M8 6l2 2 2-2 2 2 2-2" />
    </>
  ),
  herald: (
    <>
      <path d="M2 12s4-6 10-6 10 6 10 6-4 6-10 6S2 12 2 12z" />
      <circle cx="12" cy="12" r="3" fill="currentColor" />
    </>
  ),
  voidgrubs: (
    <>
      <ellipse cx="7" cy="15" rx="3" ry="4" />
      <ellipse cx="17" cy="15" rx="3" ry="4" />
      <ellipse cx="12" cy="8" rx="3" ry="4" />
    </>
  ),
  turret: <path d="M8 21h8M9 21V10h6v11M7 10h10V6h-2v2h-2V6h-2v2H9V6H7z" />,
  inhibitor: <path d="M12 2l6 7-6 13-6-13zM6 9h12M12 2v20" />,
};

const FLAG = <path d="M5 21V4M5 4h11l-2 4 2 4H5" />;

export function ClipEventIcon({ kind, size = 16 }: { kind: string; size?: number }) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.7}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      data-motif={kind in MOTIFS ? kind : "flag"}
    >
      {MOTIFS[kind] ?? FLAG}
    </svg>
  );
}
