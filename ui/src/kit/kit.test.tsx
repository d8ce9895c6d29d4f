// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ClipEventIcon } from "./ClipEventIcon";
import { ConfirmDialog } from "./ConfirmDialog";
import { ErrorBoundary } from "./ErrorBoundary";
import { Modal } from "./Modal";
import { Tooltip } from "./Tooltip";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function ModalScreen({ onClose = () => {} }: { onClose?: () => void }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button onClick={() => setOpen(true)}>Ouvrir</button>
      <Modal
        open={open}
        title="Titre"
        onClose={() => {
          onClose();
          setOpen(false);
        }}
      >
        <button>Premier</button>
        <input aria-label="champ" />
        <button>Dernier</button>
      </Modal>
    </>
  );
}

describe("Modal", () => {
  it("takes focus, keeps Tab inside, closes on Escape and gives focus back", () => {
    render(<ModalScreen />);
    const opener = screen.getByText("Ouvrir");
    opener.focus();
    fireEvent.click(opener);
    const dialog = screen.getByRole("dialog", { name: "Titre" });
    expect(dialog.parentElement?.parentElement).toBe(document.body);
    expect(document.activeElement).toBe(screen.getByText("Premier"));
    screen.getByText("Dernier").focus();
    fireEvent.keyDown(document.activeElement!, { key: "Tab" });
    expect(document.activeElement).toBe(screen.getByText("Premier"));
    fireEvent.keyDown(document.activeElement!, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(screen.getByText("Dernier"));
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it("closes on a press that starts on the darkened layer only", () => {
    const onClose = vi.fn();
    render(<ModalScreen onClose={onClose} />);
    fireEvent.click(screen.getByText("Ouvrir"));
    // Pressed inside, released outside: stays open.
    fireEvent.mouseDown(screen.getByText("Premier"));
    fireEvent.mouseUp(screen.getByTestId("modal-layer"));
    fireEvent.click(screen.getByTestId("modal-layer"));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(screen.getByTestId("modal-layer"));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("focuses the dialog itself when it holds nothing focusable", () => {
    render(
      <Modal open title="Vide" onClose={() => {}}>
        <p>texte</p>
      </Modal>,
    );
    expect(document.activeElement).toBe(screen.getByRole("dialog"));
  });
});

describe("ConfirmDialog", () => {
  it("calls onCancel, never onConfirm, on Escape; its danger tone marks the confirm button", () => {
    const onConfirm = vi.fn();
    const onCancel = vi.fn();
    render(<ConfirmDialog open title="Supprimer" message="Sûr ?" tone="danger" onConfirm={onConfirm} onCancel={onCancel} />);
    const confirm = screen.getByRole("button", { name: "Confirmer" });
    expect(confirm.getAttribute("data-tone")).toBe("danger");
    expect(screen.getByRole("button", { name: "Annuler" })).toBeTruthy();
    fireEvent.keyDown(confirm, { key: "Escape" });
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect(onConfirm).not.toHaveBeenCalled();
    fireEvent.click(confirm);
    expect(onConfirm).toHaveBeenCalledTimes(1);
  });
});

describe("ErrorBoundary", () => {
  it("shows the error panel, logs it, and renders the child again on retry", () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    let fail = true;
    function Child() {
      if (fail) throw new Error("rendu raté");
      return <p>rétabli</p>;
    }
    render(
      <ErrorBoundary>
        <Child />
      </ErrorBoundary>,
    );
    expect(screen.getByRole("alert").textContent).toContain("QUELQUE CHOSE A CASSÉ.");
    expect(screen.getByText("rendu raté")).toBeTruthy();
    expect(log.mock.calls.some((c) => c[0] === "ErrorBoundary a intercepté une erreur de rendu")).toBe(true);
    fail = false;
    fireEvent.click(screen.getByRole("button", { name: "↻ RÉESSAYER" }));
    expect(screen.getByText("rétabli")).toBeTruthy();
  });

  it("uses the given fallback with the error", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    function Child(): never {
      throw "texte seul";
    }
    render(
      <ErrorBoundary fallback={(_reset, error) => <p>repli : {String(error)}</p>}>
        <Child />
      </ErrorBoundary>,
    );
    expect(screen.getByText("repli : texte seul")).toBeTruthy();
  });
});

describe("Tooltip and ClipEventIcon", () => {
  it("shows the label on hover and focus, describes the child, hides on Escape", () => {
    render(
      <Tooltip label="Aide">
        <button>Bouton</button>
      </Tooltip>,
    );
    const button = screen.getByText("Bouton");
    expect(screen.queryByRole("tooltip")).toBeNull();
    act(() => button.focus());
    const tip = screen.getByRole("tooltip");
    expect(button.getAttribute("aria-describedby")).toBe(tip.id);
    fireEvent.keyDown(button, { key: "Escape" });
    expect(screen.queryByRole("tooltip")).toBeNull();
    fireEvent.mouseEnter(button.parentElement!);
    expect(screen.getByRole("tooltip").textContent).toBe("Aide");
    fireEvent.mouseLeave(button.parentElement!);
    expect(screen.queryByRole("tooltip")).toBeNull();
  });

  it.each([["kill", "kill"], ["penta_kill", "penta_kill"], ["bookmark", "flag"], ["unknown", "flag"]])(
    "draws %s with the %s motif",
    (kind, motif) => {
      const { container } = render(<ClipEventIcon kind={kind} />);
      const svg = container.querySelector("svg")!;
      expect(svg.getAttribute("data-motif")).toBe(motif);
      expect(svg.getAttribute("aria-hidden")).toBe("true");
      expect(svg.getAttribute("width")).toBe("16");
    },
  );
});
