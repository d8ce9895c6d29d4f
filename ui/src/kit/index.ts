// The UI kit: import the stylesheets once (main.tsx) and the components from here.
export { Callout, type CalloutVariant } from "./Callout";
export { ClipEventIcon } from "./ClipEventIcon";
export { ComingSoon } from "./ComingSoon";
export { ConfirmDialog } from "./ConfirmDialog";
export { ErrorBoundary } from "./ErrorBoundary";
export { BigNumber, PageTitle, SectionTitle } from "./headings";
export { Icon, type IconName } from "./Icon";
export { Modal } from "./Modal";
export { Tooltip } from "./Tooltip";
export { ICON_SIZES, TOKENS, cssVar, type Token } from "./tokens";
export { useAction } from "./useAction";
