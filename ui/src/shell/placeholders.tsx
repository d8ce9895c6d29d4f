// Screens that are not built yet: the kit's "coming soon" panel under the
// screen's name, with the route's (decoded) parameters, so every route of the
// table leads somewhere.
import { useParams } from "react-router";
import { ComingSoon } from "../kit";

function placeholder(name: string, eyebrow: string, title: string) {
  const Screen = () => {
    const params = useParams();
    const values = Object.values(params).filter((v): v is string => typeof v === "string");
    return (
      <div>
        <ComingSoon
          eyebrow={eyebrow}
          title={values.length > 0 ? values.join(" · ") : title}
          description="Cet écran arrive bientôt."
          milestone="V1.1"
        />
      </div>
    );
  };
  Screen.displayName = name;
  return Screen;
}

export const ChampionCodexPage = placeholder("ChampionCodexPage", "Champions", "Champions");
export const ChampionPage = placeholder("ChampionPage", "Champions", "Champion");
export const CoplayersPage = placeholder("CoplayersPage", "Profil", "Co-joueurs");
export const CoplayerMatchesPage = placeholder("CoplayerMatchesPage", "Profil", "Parties en commun");
export const ProfileChampionsPage = placeholder("ProfileChampionsPage", "Profil", "Champions");
export const ProfileChampionPage = placeholder("ProfileChampionPage", "Profil", "Champion");
export const MatchHistoryPage = placeholder("MatchHistoryPage", "Profil", "Historique");
