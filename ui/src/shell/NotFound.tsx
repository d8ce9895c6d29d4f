import { Link } from "react-router";

export function NotFound() {
  return (
    <section className="qv-not-found">
      <div className="eyebrow-cyan">404</div>
      <p className="dim-text">page introuvable</p>
      <Link to="/" className="qv-button-outline mono focus-ring">
        Retour à l'accueil
      </Link>
    </section>
  );
}
