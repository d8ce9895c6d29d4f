import { useEffect, useState } from "react";
import { BrowserRouter, Route, Routes } from "react-router";
import { KitPage } from "./features/kit-preview/KitPage";
import { MatchDetailPage } from "./features/match-detail";
import { ErrorBoundary } from "./kit";
import { currentWindowLabel } from "./window";

// "#/kit?a=b" -> ["/kit", {a: "b"}]
function hashRoute(): [string, URLSearchParams] {
  const hash = window.location.hash.replace(/^#/, "");
  const at = hash.indexOf("?");
  return at < 0 ? [hash, new URLSearchParams()] : [hash.slice(0, at), new URLSearchParams(hash.slice(at + 1))];
}

function useHashRoute() {
  const [route, setRoute] = useState(hashRoute);
  useEffect(() => {
    const update = () => setRoute(hashRoute());
    window.addEventListener("hashchange", update);
    update(); // a change between the first render and now
    return () => window.removeEventListener("hashchange", update);
  }, []);
  return route;
}

export function App() {
  const label = currentWindowLabel();
  const [path, params] = useHashRoute();
  if (label === "main" && path === "/kit") {
    return (
      <ErrorBoundary>
        <KitPage params={params} />
      </ErrorBoundary>
    );
  }
  const labelPage = (
    <main className="window-label" data-window={label}>
      {label}
    </main>
  );
  if (label !== "main") return labelPage;
  return (
    <ErrorBoundary>
      <BrowserRouter>
        <Routes>
          <Route path="/m/:matchId" element={<MatchDetailPage />} />
          <Route path="*" element={labelPage} />
        </Routes>
      </BrowserRouter>
    </ErrorBoundary>
  );
}
