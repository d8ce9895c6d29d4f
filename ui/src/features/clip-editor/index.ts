export { ClipEditorPage } from "./ClipEditorPage";
export * from "./model";
export { useClipEditor } from "./useClipEditor";
