import { describe, expect, it } from "vitest";
import { homeErrorText, matchErrorText, profileErrorText } from "./errors";

const AUTH = "Erreur d'authentification au serveur Quorvane. Le client n'est pas correctement compilé avec le token serveur — contacte l'admin.";
const DOWN = "Le serveur Quorvane est temporairement indisponible. Réessaie dans quelques secondes.";
const NETWORK = "Impossible de joindre le serveur. Vérifie ta connexion réseau.";
const RATE = "L'API Riot est saturée. Réessaie dans quelques secondes.";
const KEY = "Clé API Riot du serveur invalide ou expirée. Réessaie plus tard.";
const FORBIDDEN = "Accès Riot interdit. Vérifie les permissions de ta clé API.";
const NF = "<not found>";

describe("failure translation", () => {
  it.each([
    ["API returned 401 Unauthorized: bad token", AUTH],
    ["API returned 403 Forbidden: ", AUTH],
    ["API returned 503: body", DOWN],
    ["API returned 500 Internal Server Error: x", DOWN],
    // A refused connection as the native side reports it: the service, not the player's network.
    ["API request failed: connection refused", DOWN],
    ["TypeError: NetworkError when attempting to fetch resource.", NETWORK],
    ["ECONNREFUSED", NETWORK],
    // A 429 whose body speaks of authorisation is still a saturation.
    ["API returned 429 Too Many Requests: unauthorized", RATE],
    ["rate limited by riot", RATE],
    ["Unauthorized: missing or invalid Riot key", KEY],
    ["Forbidden", FORBIDDEN],
    ["not found", NF],
    ["API returned 404", NF],
    ["Invalid Riot ID format — expected `gameName#tagLine`", "Invalid Riot ID format — expected `gameName#tagLine`"],
    ["", ""],
  ])("%j", (text, expected) => {
    const expectNF = (fn: (t: string) => string, own: string) =>
      expect(fn(text)).toBe(expected === NF ? own : expected);
    expectNF(homeErrorText, "Joueur introuvable. Vérifie le pseudo et le tag — si le compte a été renommé, utilise « Fusionner » sur le profil cible.");
    expectNF(profileErrorText, "Ce joueur n'a pas été trouvé. Vérifie le pseudo ou utilise « Fusionner » si le compte a été renommé.");
    expectNF(matchErrorText, "Match introuvable. Il n'a peut-être jamais été indexé.");
  });
});
