import { QueryClientProvider } from "@tanstack/react-query";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./api/bridge";
import { App } from "./App";
import { queryClient } from "./cache/queryClient";
import "./kit/tokens.css";
import "./kit/kit.css";
import "./styles.css";
import { currentWindowLabel } from "./window";

const label = currentWindowLabel();
document.documentElement.dataset.window = label;

const root = document.getElementById("root");
if (root) {
  // The request cache belongs to the main window; the overlay has no use for it.
  const app = <App />;
  createRoot(root).render(
    <StrictMode>{label === "main" ? <QueryClientProvider client={queryClient}>{app}</QueryClientProvider> : app}</StrictMode>,
  );
}
