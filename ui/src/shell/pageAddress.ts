// The shell opens the main page at "/index.html"; the route table knows that
// page as "/". The address is rewritten in place before the first render, not
// by a redirect after it: a redirect runs once the page is up and would undo
// a move made in the meantime (an in-page link, a "#/kit" address), and it
// would drop the query and fragment.
export function settlePageAddress(w: Pick<Window, "location" | "history"> = window): void {
  const { pathname, search, hash } = w.location;
  if (pathname !== "/index.html") return;
  w.history.replaceState(w.history.state, "", "/" + search + hash);
}
