// Pieces the match tabs share: the item row and the rank badge.
import { Tooltip } from "../../kit";
import { itemIconUrl, useStaticDataVersion } from "../../static-data";
import { rankShortCode, rankTitle, rankToneClass } from "./model";

type SlotKind = "item" | "trinket" | "quest";
const KIND_LABELS: Readonly<Record<SlotKind, string>> = { item: "Item", trinket: "Trinket", quest: "Récompense de quête" };

export function ItemSlot({ itemId, size, kind }: { itemId: number | null | undefined; size: number; kind: SlotKind }) {
  const version = useStaticDataVersion();
  const style = {
    width: size,
    height: size,
    display: "inline-block",
    border: `1px solid var(--${kind === "trinket" ? "line-strong" : "line"})`,
  };
  if (!itemId || itemId <= 0) return <span className="ic" style={style} aria-hidden="true" />;
  const label = `${KIND_LABELS[kind]} ${itemId}`;
  return (
    <Tooltip label={label}>
      <span className="ic focus-ring" style={style} tabIndex={0} role="img" aria-label={label}>
        {version && <img src={itemIconUrl(version, itemId)} alt="" loading="lazy" />}
      </span>
    </Tooltip>
  );
}

export function ItemRow({ items, roleBoundItem, size = 30 }: { items: readonly number[]; roleBoundItem: number | null; size?: number }) {
  return (
    <span className="qv-md-items" style={{ display: "inline-flex", gap: 10, alignItems: "center" }}>
      <span style={{ display: "inline-flex", gap: 3 }}>
        {items.slice(0, 6).map((id, i) => (
          <ItemSlot key={i} itemId={id} size={size} kind="item" />
        ))}
      </span>
      <ItemSlot itemId={items[6]} size={size} kind="trinket" />
      <ItemSlot itemId={roleBoundItem} size={size} kind="quest" />
    </span>
  );
}

export function RankBadge({ tier, division, leaguePoints }: { tier: string | null; division: string | null; leaguePoints: number | null }) {
  if (!tier) return null;
  return (
    <span className="qv-md-rank mono" title={rankTitle(tier, division, leaguePoints)}>
      <span className={`qv-md-rank-code ${rankToneClass(tier)}`}>{rankShortCode(tier, division)}</span>
      {leaguePoints != null && <span className="faint-text"> {leaguePoints} LP</span>}
    </span>
  );
}
