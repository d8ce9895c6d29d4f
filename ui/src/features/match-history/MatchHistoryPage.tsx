import { failureText } from "../../api/errors";
import { useReplayRowActions } from "../../cache/ReplayButton";
import { MatchList } from "../match-list";
import { ProfileSection, ProfileTabs } from "../profile";
import { AlertLine, ProfileLoading } from "../shared/Skeleton";
import { ActivityHeatmap } from "./ActivityHeatmap";
import { ChampionFilterMenu } from "./ChampionFilterMenu";
import { windowDayCount } from "./heatmap";
import { ALL_CHAMPIONS, ROLE_FILTERS } from "./model";
import { SeasonComparisonColumn } from "./SeasonComparisonColumn";
import { useMatchHistory, useSeasonComparison } from "./useMatchHistory";
import "./match-history.css";

const NO_RECORDS: never[] = [];

export function MatchHistoryPage() {
  const h = useMatchHistory();
  const { profile, profileQuery, activity } = h;
  const left = useSeasonComparison(profile?.puuid, h.compare.left);
  const right = useSeasonComparison(profile?.puuid, h.compare.right);
  const ownName = profile?.gameName;
  const ownTag = profile?.tagLine;
  const rowActions = useReplayRowActions(ownName, ownTag);

  if (profileQuery.isPending && !profile) {
    return (
      <ProfileLoading
        gameName={h.gameName}
        tagLine={h.tagLine}
        label="Chargement de l'historique"
        bars={[[420, 56], [600, 18], ["full", 160], ["full", 72, 5]]}
      />
    );
  }
  const error = profileQuery.error ?? (profile ? activity.error : null);
  if (error != null || !profile) {
    return (
      <div className="qv-profile-page">
        <ProfileTabs gameName={h.gameName} tagLine={h.tagLine} />
        <AlertLine text={error != null ? failureText(error) : "Not found"} />
      </div>
    );
  }

  const days = windowDayCount(h.window);
  const championName = h.championId === null ? undefined : h.maps.nameById.get(h.championId);
  const selectedDay = h.dateFilter?.kind === "day" ? h.dateFilter.date : null;
  const anyFilter = h.dateFilter !== null || h.role !== null || h.championId !== null;
  const seasonOf = (code: string | null) => h.seasons.find((s) => s.code === code);

  return (
    <div className="qv-profile-page">
      <ProfileTabs gameName={profile.gameName} tagLine={profile.tagLine} />
      <div className="qv-profile qv-history">
        <div className="eyebrow-cyan">SECTION · HISTORIQUE DES PARTIES</div>
        <h1 className="display qv-history-title">
          HISTORIQUE <span className="faint-text">· {profile.gameName.toUpperCase()}</span>
        </h1>
        <label className="qv-history-row">
          <span className="eyebrow">SAISON</span>
          <select
            className="season-select mono focus-ring"
            value={h.selectorValue}
            onChange={(e) => h.setSeasonCode(e.target.value === "all" ? null : e.target.value)}
          >
            <option value="all">Toutes saisons</option>
            {h.seasons.map((s) => (
              <option key={s.code} value={s.code}>
                {s.label}
                {s.isCurrent ? " · EN COURS" : ""}
              </option>
            ))}
          </select>
        </label>
        {!h.comparing && (
          <>
            <div className="qv-history-row">
              <span className="eyebrow">RÔLE</span>
              <div className="qv-history-roles" role="group" aria-label="Filtre rôle">
                <button type="button" className="qv-chip mono focus-ring" aria-pressed={h.role === null} onClick={() => h.setRole(null)}>
                  TOUS
                </button>
                {ROLE_FILTERS.map((r) => (
                  <button
                    key={r.value}
                    type="button"
                    className="qv-chip mono focus-ring"
                    aria-pressed={h.role === r.value}
                    onClick={() => h.setRole(r.value)}
                  >
                    {r.label}
                  </button>
                ))}
              </div>
            </div>
            <div className="qv-history-row">
              <span className="eyebrow">CHAMPION</span>
              <ChampionFilterMenu
                value={championName ?? ALL_CHAMPIONS}
                onChange={(v) => h.setChampionId(v === ALL_CHAMPIONS ? null : (h.maps.idByName.get(v) ?? null))}
                names={h.maps.names}
                stats={h.maps.statsByName}
              />
              {anyFilter && (
                <button
                  type="button"
                  className="qv-chip mono focus-ring"
                  aria-label="Réinitialiser tous les filtres"
                  onClick={h.resetFilters}
                >
                  × RÉINITIALISER LES FILTRES
                </button>
              )}
            </div>
          </>
        )}
        <ProfileSection
          id="01"
          title="Activité"
          kicker={`${days} JOURS`}
          right={
            h.comparing ? (
              <button type="button" className="qv-chip mono focus-ring" aria-label="Fermer la comparaison de saisons" onClick={h.stopComparison}>
                ✕ FERMER COMPARAISON
              </button>
            ) : (
              <button
                type="button"
                className="qv-chip mono focus-ring"
                aria-label="Activer la comparaison de deux saisons"
                disabled={h.seasons.length < 2}
                onClick={h.startComparison}
              >
                ⇄ COMPARER 2 SAISONS
              </button>
            )
          }
        >
          {h.comparing ? (
            <div className="qv-compare">
              <SeasonComparisonColumn
                accent="cyan"
                side="gauche"
                code={h.compare.left}
                onChange={(code) => h.setCompare((c) => ({ ...c, left: code }))}
                seasons={h.seasons}
                data={left.data}
                error={left.error}
                season={seasonOf(h.compare.left)}
              />
              <SeasonComparisonColumn
                accent="amber"
                side="droite"
                code={h.compare.right}
                onChange={(code) => h.setCompare((c) => ({ ...c, right: code }))}
                seasons={h.seasons}
                data={right.data}
                error={right.error}
                season={seasonOf(h.compare.right)}
              />
            </div>
          ) : (
            <ActivityHeatmap
              records={activity.data?.dailyPlaySeconds ?? NO_RECORDS}
              start={h.window.start}
              end={h.window.end}
              selected={h.dateFilter}
              onSelect={h.setDateFilter}
            />
          )}
        </ProfileSection>
        {!h.comparing && (
          <ProfileSection
            id="02"
            title="Parties"
            kicker={`GROUPÉES PAR JOUR${selectedDay ? ` · FILTRÉ ${selectedDay}` : ""}`}
          >
            <MatchList
              key={`${h.selectorValue}|${selectedDay}|${h.role}|${h.championId}`}
              puuid={profile.puuid}
              seasonCode={h.seasonCode}
              filterDay={selectedDay}
              onClearFilter={() => h.setDateFilter(null)}
              groupByDay
              position={h.role}
              championId={h.championId}
              renderRowActions={rowActions}
            />
          </ProfileSection>
        )}
        <div style={{ height: 48 }} />
      </div>
    </div>
  );
}
