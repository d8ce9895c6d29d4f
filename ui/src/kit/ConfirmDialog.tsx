import { Modal } from "./Modal";

export interface ConfirmDialogProps {
  open: boolean;
  title: string;
  message: string;
  confirmLabel?: string;
  cancelLabel?: string;
  tone?: "default" | "danger";
  onConfirm: () => void;
  onCancel: () => void;
}

export function ConfirmDialog({
  open,
  title,
  message,
  confirmLabel = "Confirmer",
  cancelLabel = "Annuler",
  tone = "default",
  onConfirm,
  onCancel,
}: ConfirmDialogProps) {
  return (
    <Modal open={open} onClose={onCancel} title={title}>
      <p className="mono dim-text" style={{ fontSize: "var(--text-sm)" }}>
        {message}
      </p>
      <div className="qv-confirm-actions">
        <button type="button" className="qv-confirm-cancel mono focus-ring" onClick={onCancel}>
          {cancelLabel}
        </button>
        <button
          type="button"
          className={`qv-confirm-ok qv-tone-${tone} mono focus-ring`}
          data-tone={tone}
          onClick={onConfirm}
        >
          {confirmLabel}
        </button>
      </div>
    </Modal>
  );
}
