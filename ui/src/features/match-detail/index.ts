export { MatchDetailPage } from "./MatchDetailPage";
