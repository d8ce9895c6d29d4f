import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./api/bridge";
import "./kit/tokens.css";
import "./kit/kit.css";
import "./shell/shell.css";
import "./styles.css";
import { settlePageAddress } from "./shell/pageAddress";
import { Root } from "./shell/Root";
import { currentWindowLabel } from "./window";

const label = currentWindowLabel();
document.documentElement.dataset.window = label;
if (label === "main") settlePageAddress();

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <Root label={label} />
    </StrictMode>,
  );
}
