import { currentWindowLabel } from "./window";

export function App() {
  const label = currentWindowLabel();
  return (
    <main className="window-label" data-window={label}>
      {label}
    </main>
  );
}
