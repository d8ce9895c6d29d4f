import { Link } from "react-router";
import "./home.css";

export function SetupPage() {
  return (
    <div className="qv-setup">
      <div className="eyebrow-cyan">BIENVENUE</div>
      <h1 className="display" style={{ fontSize: "var(--text-4xl)", margin: "8px 0" }}>
        AUCUNE CLÉ <br />
        <span className="win-text">À CONFIGURER.</span>
      </h1>
      <p>
        L'indexation des parties tourne désormais côté serveur. Tu n'as plus besoin de saisir une clé Riot — il suffit
        d'ouvrir Quorvane et de consulter un profil.
      </p>
      <p className="dim-text">
        Lance le client League of Legends pour détecter ton compte et activer ton profil. Sans client lancé, tu peux quand
        même explorer n'importe quel pseudo via la page d'accueil.
      </p>
      <Link className="eyebrow-cyan focus-ring" to="/">
        Retour à l'accueil
      </Link>
    </div>
  );
}
