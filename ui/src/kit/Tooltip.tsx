import { cloneElement, useId, useState, type ReactElement } from "react";

export interface TooltipProps {
  label: string;
  placement?: "top" | "bottom";
  children: ReactElement<{ "aria-describedby"?: string }>;
}

// Shows `label` while the pointer is over the child or it has focus; Escape,
// leaving and losing focus hide it. While shown the child is described by it.
export function Tooltip({ label, placement = "top", children }: TooltipProps) {
  const [shown, setShown] = useState(false);
  const id = useId();
  const show = () => setShown(true);
  const hide = () => setShown(false);
  return (
    <span
      className="qv-tooltip-anchor"
      onMouseEnter={show}
      onMouseLeave={hide}
      onFocus={show}
      onBlur={hide}
      onKeyDown={(e) => {
        if (e.key === "Escape") hide();
      }}
    >
      {cloneElement(children, shown ? { "aria-describedby": id } : {})}
      {shown && (
        <span role="tooltip" id={id} className={`qv-tooltip qv-tooltip-${placement} mono tooltip-fade`}>
          {label}
        </span>
      )}
    </span>
  );
}
