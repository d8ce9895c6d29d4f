// The home forms' shared state and the refresh they start.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { failureText } from "../../api/errors";
import { refreshProfile } from "../../api/service";
import type { CurrentSummonerInfo, Season } from "../../api/types";
import { formatRiotId, validateRiotId } from "../../riot-id/riotId";
import { refreshOutcome } from "./model";

export interface RefreshInput {
  name: string;
  tag: string;
  seasonCode: string;
}

export function currentSeason(seasons: Season[]): Season | null {
  return seasons.find((s) => s.isCurrent) ?? null;
}

export function useHomeForm(summoner: CurrentSummonerInfo | null, currentCode: string | null) {
  const [form, setForm] = useState<RefreshInput>({ name: "", tag: "", seasonCode: "all" });
  const filled = useRef(false);
  const navigate = useNavigate();
  const queryClient = useQueryClient();

  // The detected player fills the form once; what the user types afterwards stays.
  useEffect(() => {
    if (filled.current || !summoner) return;
    filled.current = true;
    setForm((f) => ({ ...f, name: summoner.gameName, tag: summoner.tagLine }));
  }, [summoner]);

  useEffect(() => {
    if (currentCode) setForm((f) => (f.seasonCode === "all" ? { ...f, seasonCode: currentCode } : f));
  }, [currentCode]);

  const refresh = useMutation({
    mutationFn: (input: RefreshInput) => {
      const season = input.seasonCode === "all" ? null : input.seasonCode;
      return refreshProfile(formatRiotId(input.name, input.tag), season).then((report) => ({ report, season }));
    },
    onSuccess: async ({ report, season }) => {
      const outcome = refreshOutcome(summoner, report, season);
      if (outcome.stay) {
        await queryClient.invalidateQueries({ queryKey: ["profile"] });
        await queryClient.invalidateQueries({ queryKey: ["match", "history"] });
      } else {
        navigate(outcome.to);
      }
    },
  });

  const valid = validateRiotId(form.name, form.tag).valid;
  const submit = () => {
    if (!valid || refresh.isPending) return;
    refresh.mutate(form);
  };
  const indexOwn = () => {
    if (!summoner || refresh.isPending) return;
    refresh.mutate({ name: summoner.gameName, tag: summoner.tagLine, seasonCode: currentCode ?? "all" });
  };
  // The retry sends what the form holds now, under the submit's own rules:
  // after a failed indexing of the own profile too, and never while the form
  // is invalid.
  const retry = submit;

  return {
    form,
    setRiotId: (name: string, tag: string) => setForm((f) => ({ ...f, name, tag })),
    setSeasonCode: (seasonCode: string) => setForm((f) => ({ ...f, seasonCode })),
    valid,
    running: refresh.isPending,
    error: refresh.error == null ? null : failureText(refresh.error),
    submit,
    indexOwn,
    retry,
  };
}

export type HomeForm = ReturnType<typeof useHomeForm>;
