// One user action at a time: which one runs, and the last failure's text
// (cleared when the next one starts). `run` never throws.
import { useCallback, useState } from "react";
import { failureText } from "../api/errors";

export function useAction<K extends string = "run">() {
  const [running, setRunning] = useState<K | null>(null);
  const [error, setError] = useState<string | null>(null);
  const run = useCallback(async (which: K, work: () => Promise<unknown>) => {
    setRunning(which);
    setError(null);
    try {
      await work();
    } catch (reason) {
      setError(failureText(reason));
    } finally {
      setRunning(null);
    }
  }, []);
  return { running, error, run, clearError: useCallback(() => setError(null), []) };
}
