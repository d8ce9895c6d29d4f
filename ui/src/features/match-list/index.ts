export { MatchList, MatchSummaryStrip, DayHeader, type MatchListProps } from "./MatchList";
export { MatchRow, type MatchRowProps } from "./MatchRow";
export * from "./model";
export { useMatchList, useRecentMatches, type MatchListState } from "./useMatchList";
export * from "./entries";
