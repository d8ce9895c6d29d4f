import type { ReactNode } from "react";
import { Link } from "react-router";
import { profilePath } from "../../riot-id/riotId";
import { seasonQuery } from "../profile/model";
import { ProfileTabs } from "../profile/ProfileTabs";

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

// A profile screen while its data comes: the tabs of the route's player over the bars.
export function ProfileLoading({ gameName, tagLine, label, bars }: { gameName: string; tagLine: string; label: string; bars: readonly BarSpec[] }) {
  return (
    <div className="qv-profile-page">
      <ProfileTabs gameName={gameName} tagLine={tagLine} />
      <LoadingBlock label={label} bars={bars} />
    </div>
  );
}

// The head of a profile's list screen: the way back to the overview (season
// kept), the title, its count line, and the controls at the right.
export function ProfileListHead(props: {
  gameName: string;
  tagLine: string;
  selectorValue: string;
  title: string;
  line: ReactNode;
  right: ReactNode;
}) {
  return (
    <div className="qv-page-head">
      <div>
        <Link className="qv-back" to={profilePath(props.gameName, props.tagLine) + seasonQuery(props.selectorValue)}>
          ← {props.gameName}#{props.tagLine}
        </Link>
        <h1 className="display">{props.title}</h1>
        {props.line}
      </div>
      {props.right}
    </div>
  );
}
