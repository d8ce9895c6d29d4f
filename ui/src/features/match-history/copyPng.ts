// The heatmap tile as a PNG image in the system clipboard.
import { toCanvas } from "html-to-image";

export const CAPTURE_ATTR = "data-capturing";

// While captured, the tile lays its grid out whole (no sideways scroll), so
// the image holds every week and not only the part in view.
async function renderPng(node: HTMLElement): Promise<Blob> {
  node.setAttribute(CAPTURE_ATTR, "");
  let canvas: HTMLCanvasElement;
  try {
    canvas = await toCanvas(node, {
      backgroundColor: "#08090c",
      pixelRatio: 2,
      width: node.scrollWidth,
      height: node.scrollHeight,
    });
  } finally {
    node.removeAttribute(CAPTURE_ATTR);
  }
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
  if (!blob) throw new Error("blob null");
  return blob;
}

// The clipboard is written at once, within the click that asked for it (the
// web view allows a write only there), with the image still to come.
export async function copyNodeAsPng(node: HTMLElement): Promise<void> {
  const image = renderPng(node);
  image.catch(() => undefined); // reported below, whatever the clipboard does
  await navigator.clipboard.write([new ClipboardItem({ "image/png": image })]);
  await image;
}
