import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./api/bridge";
import { App } from "./App";
import { currentWindowLabel } from "./window";
import "./styles.css";

document.documentElement.dataset.window = currentWindowLabel();

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}
