// What each window renders. The overlay: only the recording notice, with no
// request cache and no router. The main window: the request cache, the
// browser-history router and the route table inside the shell.
import { QueryClientProvider } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { BrowserRouter, Routes } from "react-router";
import { queryClient } from "../cache/queryClient";
import { KitPage } from "../features/kit-preview/KitPage";
import { RecordingToastPage } from "../features/overlay/RecordingToastPage";
import { ErrorBoundary } from "../kit";
import type { WindowLabel } from "../window";
import { appRoutes } from "./routes";

// The kit preview ("#/kit?..."), a developer's page outside the route table.
function kitParams(): URLSearchParams | null {
  const hash = window.location.hash.replace(/^#/, "");
  if (!hash.startsWith("/kit")) return null;
  const at = hash.indexOf("?");
  return new URLSearchParams(at < 0 ? "" : hash.slice(at + 1));
}

function useKitParams() {
  const [params, setParams] = useState(kitParams);
  useEffect(() => {
    const update = () => setParams(kitParams());
    window.addEventListener("hashchange", update);
    update();
    return () => window.removeEventListener("hashchange", update);
  }, []);
  return params;
}

function MainWindow() {
  const kit = useKitParams();
  return (
    <QueryClientProvider client={queryClient}>
      {kit ? (
        <KitPage params={kit} />
      ) : (
        <BrowserRouter>
          <Routes>{appRoutes()}</Routes>
        </BrowserRouter>
      )}
    </QueryClientProvider>
  );
}

export function Root({ label }: { label: WindowLabel }) {
  return <ErrorBoundary>{label === "overlay" ? <RecordingToastPage /> : <MainWindow />}</ErrorBoundary>;
}
