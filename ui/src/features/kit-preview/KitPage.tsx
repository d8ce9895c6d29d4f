// A page of the kit's pieces filled with real data, for checking the look
// and the data paths in the real window: #/kit?riotId=Name%23TAG&matchId=EUW1_1
import { useState } from "react";
import { MemoryRouter } from "react-router";
import { failureText } from "../../api/errors";
import { useChampionStats, useProfileByRiotId } from "../../cache/profile";
import { Callout, ClipEventIcon, ConfirmDialog, PageTitle, SectionTitle, Tooltip } from "../../kit";
import { ChampionIconById, ChampionImage, ChampionStatsTable, RankTile, useMatchTimeline, useRunes, useStaticDataVersion } from "../../static-data";

const EVENT_KINDS = ["kill", "death", "assist", "first_blood", "ace", "dragon", "baron", "herald", "voidgrubs", "turret", "inhibitor", "bookmark"];

export function KitPage({ params }: { params: URLSearchParams }) {
  const riotId = params.get("riotId");
  const matchId = params.get("matchId");
  const profile = useProfileByRiotId(riotId, null);
  const stats = useChampionStats(profile.data?.puuid, null);
  const timeline = useMatchTimeline(matchId);
  const version = useStaticDataVersion();
  const runes = useRunes();
  const [confirming, setConfirming] = useState(false);
  const solo = profile.data?.ranks.find((r) => r.queueType === "RANKED_SOLO_5x5") ?? null;

  return (
    <main className="qv-kit-page" data-testid="kit-page" style={{ padding: 24, display: "grid", gap: 20 }}>
      <div className="eyebrow-cyan">Kit</div>
      <PageTitle>{profile.data ? `${profile.data.gameName}#${profile.data.tagLine}` : "Quorvane"}</PageTitle>
      {profile.error != null && <Callout variant="error">{failureText(profile.error)}</Callout>}
      <section data-testid="rank">
        <SectionTitle>Classement</SectionTitle>
        <RankTile rank={solo} />
      </section>
      <section data-testid="champions">
        <SectionTitle>Champions</SectionTitle>
        {/* Its rows are router links; here they lead nowhere. */}
        <MemoryRouter>
          <ChampionStatsTable stats={stats.data ?? []} championHref={(id) => `/kit/champion/${id}`} />
        </MemoryRouter>
      </section>
      <section data-testid="static" data-version={version ?? ""} data-runes={runes ? runes.size : ""}>
        <SectionTitle>Données statiques</SectionTitle>
        <div style={{ display: "flex", gap: 8, alignItems: "center" }}>
          <ChampionImage championName="Ahri" />
          <ChampionIconById championId={103} />
          {EVENT_KINDS.map((k) => (
            <ClipEventIcon key={k} kind={k} size={20} />
          ))}
        </div>
      </section>
      <section data-testid="timeline" data-events={timeline.data ? timeline.data.events.length : ""}>
        <SectionTitle>Chronologie</SectionTitle>
        {timeline.data && <p className="mono dim-text">{timeline.data.events.length} évènements</p>}
      </section>
      <section style={{ display: "flex", gap: 12 }}>
        <Tooltip label="Une infobulle">
          <button type="button" className="qv-button-outline mono focus-ring" onClick={() => setConfirming(true)}>
            Confirmer…
          </button>
        </Tooltip>
        <Callout variant="info" title="Info">
          Un encart d'information.
        </Callout>
        <Callout variant="warning">Un avertissement.</Callout>
      </section>
      <ConfirmDialog
        open={confirming}
        title="Supprimer ?"
        message="Cette action est définitive."
        tone="danger"
        onConfirm={() => setConfirming(false)}
        onCancel={() => setConfirming(false)}
      />
    </main>
  );
}
