// French texts for the failure texts of the statistics commands and the
// service requests. The rows are tried in order and the order matters: a 429
// is a saturation (row 4) even when its body says "unauthorized" (row 5), and
// "API request failed: connection refused" is the service being down (row 2),
// not the player's network (row 3).

const ROWS: ReadonlyArray<readonly [ReadonlyArray<string>, string | null]> = [
  [
    ["api returned 401", "api returned 403"],
    "Erreur d'authentification au serveur Quorvane. Le client n'est pas correctement compilé avec le token serveur — contacte l'admin.",
  ],
  [
    ["api returned 5", "api request failed"],
    "Le serveur Quorvane est temporairement indisponible. Réessaie dans quelques secondes.",
  ],
  [["network", "connection", "econnrefused"], "Impossible de joindre le serveur. Vérifie ta connexion réseau."],
  [["rate limited", "429"], "L'API Riot est saturée. Réessaie dans quelques secondes."],
  [["unauthorized", "missing or invalid riot"], "Clé API Riot du serveur invalide ou expirée. Réessaie plus tard."],
  [["forbidden"], "Accès Riot interdit. Vérifie les permissions de ta clé API."],
  // The screen's own not-found text.
  [["not found", "404"], null],
];

function translate(text: string, notFound: string): string {
  const lower = text.toLowerCase();
  for (const [needles, message] of ROWS) {
    if (needles.some((n) => lower.includes(n))) return message ?? notFound;
  }
  return text;
}

export const homeErrorText = (text: string) =>
  translate(
    text,
    "Joueur introuvable. Vérifie le pseudo et le tag — si le compte a été renommé, utilise « Fusionner » sur le profil cible.",
  );

export const profileErrorText = (text: string) =>
  translate(text, "Ce joueur n'a pas été trouvé. Vérifie le pseudo ou utilise « Fusionner » si le compte a été renommé.");

export const matchErrorText = (text: string) => translate(text, "Match introuvable. Il n'a peut-être jamais été indexé.");

// The text of any failure: the commands reject with plain strings, the
// service requests with Error objects.
export function failureText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}
