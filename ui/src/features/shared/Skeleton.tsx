// The loading placeholder of the profile's secondary screens: a few bars
// (width or "full", height) announced under the screen's own name.
export type BarSpec = readonly [width: number | "full", height: number, count?: number];

export function LoadingBlock({ label, bars }: { label: string; bars: readonly BarSpec[] }) {
  return (
    <div className="qv-loading" role="status" aria-busy="true" aria-label={label}>
      {bars.flatMap(([w, h, count = 1], i) =>
        Array.from({ length: count }, (_, j) => (
          <div key={`${i}-${j}`} className="skeleton" style={{ width: w === "full" ? "100%" : w, maxWidth: "100%", height: h }} />
        )),
      )}
      <span className="sr-only">Chargement…</span>
    </div>
  );
}

export function AlertLine({ text }: { text: string }) {
  return (
    <div className="qv-alert mono loss-text" role="alert">
      ✗ {text}
    </div>
  );
}
