import { useStaticDataVersion } from "./hooks";
import { championIconUrlById, championImageUrl } from "./urls";

interface FrameProps {
  size: number;
  className?: string;
  src: string | null;
  alt: string;
}

// The square frame is drawn at once; the picture joins it when its address
// is known (and the web view has it in view).
function ChampionFrame({ size, className, src, alt }: FrameProps) {
  return (
    <span
      className={`qv-champion-frame ${className ?? ""}`.trim()}
      style={{
        width: size,
        height: size,
        display: "inline-block",
        borderRadius: 2,
        background: "var(--surface-2)",
        border: "1px solid var(--line)",
        overflow: "hidden",
        flex: "none",
      }}
    >
      {src && <img src={src} alt={alt} width={size} height={size} loading="lazy" style={{ display: "block" }} />}
    </span>
  );
}

export interface ChampionImageProps {
  championName: string;
  size?: number;
  className?: string;
}

export function ChampionImage({ championName, size = 48, className }: ChampionImageProps) {
  const version = useStaticDataVersion();
  return (
    <ChampionFrame
      size={size}
      className={className}
      src={version ? championImageUrl(version, championName) : null}
      alt={`Champion ${championName}`}
    />
  );
}

export function ChampionIconById({ championId, size = 48, className }: { championId: number; size?: number; className?: string }) {
  return <ChampionFrame size={size} className={className} src={championIconUrlById(championId)} alt={`Champion ${championId}`} />;
}
