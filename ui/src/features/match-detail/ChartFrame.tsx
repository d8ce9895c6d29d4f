// The graphs' drawing with its hover. The hover lives here alone: a pointer
// move redraws the hover layer, while the chart drawn by the caller (passed
// in as an element) is left as it is.
import { useRef, useState, type ReactNode } from "react";
import { CHART } from "./timeline";

export interface ChartHover {
  x: number;
  timeMs: number;
}

// Drawing units from a pointer position over a box, or null outside the plot.
export function hoverAt(clientX: number, boxLeft: number, boxWidth: number, T: number): ChartHover | null {
  if (!(boxWidth > 0)) return null;
  const x = ((clientX - boxLeft) / boxWidth) * CHART.width;
  if (x < CHART.left || x > CHART.right) return null;
  return { x, timeMs: ((x - CHART.left) / (CHART.right - CHART.left)) * T };
}

export function ChartFrame({ T, label, chart, hoverMarks, hoverTip, tipClass }: {
  T: number;
  label: string;
  chart: ReactNode;
  hoverMarks?: (hover: ChartHover) => ReactNode;
  hoverTip: (hover: ChartHover) => ReactNode;
  tipClass?: string;
}) {
  const [hover, setHover] = useState<ChartHover | null>(null);
  const svg = useRef<SVGSVGElement | null>(null);
  return (
    <div className="qv-md-graph-box">
      <div style={{ position: "relative" }}>
        <svg
          ref={svg}
          className="qv-md-graph"
          viewBox={`0 0 ${CHART.width} ${CHART.height}`}
          preserveAspectRatio="none"
          width="100%"
          height={CHART.height}
          role="img"
          aria-label={label}
          onPointerMove={(e) => {
            const box = svg.current?.getBoundingClientRect();
            setHover(box ? hoverAt(e.clientX, box.left, box.width, T) : null);
          }}
          onPointerLeave={() => setHover(null)}
        >
          {chart}
          {hover && (
            <g className="qv-md-hover" pointerEvents="none">
              <line x1={hover.x} x2={hover.x} y1={CHART.top} y2={CHART.bottom} stroke="var(--text)" strokeWidth={1} strokeDasharray="3 3" opacity={0.6} />
              {hoverMarks?.(hover)}
            </g>
          )}
        </svg>
        {hover && (
          <div className={`qv-md-graph-tip ${tipClass ?? ""}`} style={{ left: `${(hover.x / CHART.width) * 100}%` }}>
            {hoverTip(hover)}
          </div>
        )}
      </div>
    </div>
  );
}
