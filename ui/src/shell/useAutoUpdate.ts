// The automatic update runs once per load of the main window, when the shell
// first shows; its state outlives a remount of the shell (React's strict
// mode mounts twice) but nothing is set while no shell is mounted.
import { useEffect } from "react";
import { create } from "zustand";
import { INITIAL_UPDATE, runAutoUpdate, shellUpdater, type UpdateState, type Updater } from "./update";

const useUpdateStore = create<{ state: UpdateState }>(() => ({ state: INITIAL_UPDATE }));

let started = false;
let mountedShells = 0;

export function useAutoUpdate(updater: Updater = shellUpdater): UpdateState {
  useEffect(() => {
    mountedShells += 1;
    if (!started) {
      started = true;
      void runAutoUpdate(
        updater,
        (state) => useUpdateStore.setState({ state }),
        () => mountedShells === 0,
      );
    }
    return () => {
      mountedShells -= 1;
    };
  }, [updater]);
  return useUpdateStore((s) => s.state);
}

export function resetAutoUpdateForTests(): void {
  started = false;
  mountedShells = 0;
  useUpdateStore.setState({ state: INITIAL_UPDATE });
}
