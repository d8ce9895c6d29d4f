// Screens that are not built yet: the kit's "coming soon" panel under the
// screen's name, with the route's (decoded) parameters, so every route of the
// table leads somewhere.
import { useParams } from "react-router";
import { ComingSoon } from "../kit";

function placeholder(eyebrow: string, title: string) {
  const Screen = () => {
    const params = useParams();
    const values = Object.values(params).filter((v): v is string => typeof v === "string");
    return (
      <div data-screen={Screen.displayName}>
        <ComingSoon
          eyebrow={eyebrow}
          title={values.length > 0 ? values.join(" · ") : title}
          description={`${title} : cet écran arrive bientôt.`}
          milestone="V1.1"
        />
      </div>
    );
  };
  Screen.displayName = title;
  return Screen;
}

export const HomePage = placeholder("Accueil", "HomePage");
export const SetupPage = placeholder("Configuration", "SetupPage");
export const RecordingSettingsPage = placeholder("Réglages", "RecordingSettingsPage");
export const ChampionCodexPage = placeholder("Champions", "ChampionCodexPage");
export const ChampionPage = placeholder("Champions", "ChampionPage");
export const MyProfileRedirect = placeholder("Moi", "MyProfileRedirect");
export const ReplayLibraryPage = placeholder("Bibliothèque", "ReplayLibraryPage");
export const StudioLibraryPage = placeholder("Bibliothèque", "StudioLibraryPage");
export const ClipEditorPage = placeholder("Captures", "ClipEditorPage");
export const ProfileOverviewPage = placeholder("Profil", "ProfileOverviewPage");
export const CoplayersPage = placeholder("Profil", "CoplayersPage");
export const CoplayerMatchesPage = placeholder("Profil", "CoplayerMatchesPage");
export const ProfileChampionsPage = placeholder("Profil", "ProfileChampionsPage");
export const ProfileChampionPage = placeholder("Profil", "ProfileChampionPage");
export const MatchHistoryPage = placeholder("Profil", "MatchHistoryPage");
export const MatchDetailPage = placeholder("Partie", "MatchDetailPage");
