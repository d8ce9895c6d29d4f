import type { ReactNode } from "react";

// Line icons for the marks that are emoji elsewhere: drawn here rather than
// left to the fonts, since a desktop without a colour emoji font shows those
// as empty boxes. Same frame and line as the clip event icons.
const EYE = <path d="M2 12s3.6-6.5 10-6.5S22 12 22 12s-3.6 6.5-10 6.5S2 12 2 12z" />;

const MOTIFS = {
  clipboard: (
    <>
      <path d="M9 4H6v17h12V4h-3" />
      <path d="M9 3h6v3H9zM9 11h6M9 15h4" />
    </>
  ),
  link: (
    <>
      <path d="M10.5 13.5a3.5 3.5 0 0 0 5 0l3.5-3.5a3.5 3.5 0 0 0-5-5l-1.5 1.5" />
      <path d="M13.5 10.5a3.5 3.5 0 0 0-5 0L5 14a3.5 3.5 0 0 0 5 5l1.5-1.5" />
    </>
  ),
  eye: (
    <>
      {EYE}
      <circle cx="12" cy="12" r="2.8" />
    </>
  ),
  "eye-off": (
    <>
      {EYE}
      <circle cx="12" cy="12" r="2.8" />
      <path d="M4 3l16 18" />
    </>
  ),
  stopwatch: (
    <>
      <circle cx="12" cy="13.5" r="7.5" />
      <path d="M12 13.5V9.5M10 2.5h4M12 2.5V6M18 6.5l1.5-1.5" />
    </>
  ),
  pause: <path d="M9 5v14M15 5v14" strokeWidth={3} />,
} satisfies Record<string, ReactNode>;

export type IconName = keyof typeof MOTIFS;

// Sized to the text around it unless a pixel size is given; in the current
// text colour and hidden from assistive technology (the text beside it, or
// its control's label, names it).
export function Icon({ name, size }: { name: IconName; size?: number }) {
  const side = size ?? "1em";
  return (
    <svg
      className="qv-icon"
      width={side}
      height={side}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.7}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      data-icon={name}
    >
      {MOTIFS[name]}
    </svg>
  );
}
