import { useRef } from "react";
import { normalizeTag, splitAtHash, validateRiotId } from "../../riot-id/riotId";

export interface RiotIdInputProps {
  name: string;
  tag: string;
  onChange: (name: string, tag: string) => void;
  disabled?: boolean;
}

// Names, not words: no spell check, completion or capitals of the browser's.
const PLAIN_TEXT = { spellCheck: false, autoComplete: "off", autoCorrect: "off", autoCapitalize: "off" } as const;

const border = (value: string, error: string | null) =>
  value === "" ? "var(--line)" : error ? "var(--magenta)" : "var(--cyan)";

export function RiotIdInput({ name, tag, onChange, disabled }: RiotIdInputProps) {
  const tagBox = useRef<HTMLInputElement>(null);
  const check = validateRiotId(name, tag);
  const nameError = name !== "" ? check.nameError : null;
  const tagError = tag !== "" ? check.tagError : null;

  const onName = (text: string) => {
    const parts = splitAtHash(text);
    if (!parts) return onChange(text, tag);
    // A whole "Name#TAG" typed or pasted into the name box.
    onChange(parts.name, normalizeTag(parts.tag).toUpperCase());
    tagBox.current?.focus();
  };

  return (
    <div className="qv-riot-id">
      <div className="qv-riot-id-boxes">
        <input
          className="qv-input mono focus-ring"
          placeholder="Nom"
          aria-label="Nom d'invocateur"
          maxLength={22}
          {...PLAIN_TEXT}
          disabled={disabled}
          value={name}
          style={{ borderColor: border(name, nameError) }}
          onChange={(e) => onName(e.target.value)}
        />
        <span className="qv-riot-id-hash mono faint-text" aria-hidden="true">
          #
        </span>
        <input
          ref={tagBox}
          className="qv-input qv-input-tag mono focus-ring"
          placeholder="TAG"
          aria-label="Tag Riot"
          maxLength={5}
          {...PLAIN_TEXT}
          disabled={disabled}
          value={tag}
          style={{ borderColor: border(tag, tagError) }}
          onChange={(e) => onChange(name, normalizeTag(e.target.value.toUpperCase()))}
        />
      </div>
      {(nameError || tagError) && (
        <div className="qv-riot-id-error loss-text mono" role="alert">
          {nameError && <span>✗ Nom : {nameError}</span>}
          {nameError && tagError && " "}
          {tagError && <span>✗ Tag : {tagError}</span>}
        </div>
      )}
    </div>
  );
}
