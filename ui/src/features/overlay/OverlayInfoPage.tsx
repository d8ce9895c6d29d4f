import { ComingSoon } from "../../kit";

export function OverlayInfoPage() {
  return (
    <ComingSoon
      eyebrow="Overlay"
      title="HUD in-game"
      description="Fenêtre transparente affichable par-dessus le client LoL. Mode 1 : champ select enrichi (reveal teammates + stats croisées). Mode 2 : HUD live pendant la game (KDA, gold diff, infos équipe) via la Live Client Data API."
      milestone="V0.14 · M3"
    />
  );
}
