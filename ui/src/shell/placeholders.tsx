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

export const RecordingSettingsPage = placeholder("RecordingSettingsPage", "Réglages", "Enregistrement");
export const ReplayLibraryPage = placeholder("ReplayLibraryPage", "Bibliothèque", "Replays");
export const StudioLibraryPage = placeholder("StudioLibraryPage", "Bibliothèque", "Captures");
export const ClipEditorPage = placeholder("ClipEditorPage", "Captures", "Éditeur de clip");
