export { HomePage } from "./HomePage";
export { MyProfileRedirect } from "./MyProfileRedirect";
export { RiotIdInput } from "./RiotIdInput";
export { SetupPage } from "./SetupPage";
