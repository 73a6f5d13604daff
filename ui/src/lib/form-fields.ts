// What a form's fields hold, checked before anything is sent: a field that is
// wrong is named in its own message under it, so that a command never gets a
// value its argument decoder would refuse (whose text is no message for a
// user).

/** A field's value, or the message that says what is wrong with it. */
export type FieldCheck<T> = { ok: true; value: T } | { ok: false; message: string };

export interface NumberRule {
  /** The field's name as its label shows it ("Hour"). */
  name: string;
  min: number;
  /** The largest value; without one, any whole number a command can be sent exactly. */
  max?: number;
}

const WHOLE_NUMBER = /^\d+$/u;

/**
 * The whole number `text` holds (digits only, white space around them
 * allowed), within the rule's bounds; else "{name} must be a whole number
 * from {min} to {max}" ("of {min} or more" without a max, and "{name} is too
 * large" past the whole numbers a page can send exactly).
 */
export function wholeNumberField(text: string, { name, min, max }: NumberRule): FieldCheck<number> {
  const trimmed = text.trim();
  const value = WHOLE_NUMBER.test(trimmed) ? Number(trimmed) : Number.NaN;
  if (value >= min && value <= (max ?? Number.MAX_SAFE_INTEGER)) return { ok: true, value };
  if (max === undefined && value > Number.MAX_SAFE_INTEGER) return { ok: false, message: `${name} is too large` };
  const range = max === undefined ? `of ${min} or more` : `from ${min} to ${max}`;
  return { ok: false, message: `${name} must be a whole number ${range}` };
}

/**
 * The number `text` holds ("2.5", "10"), at least the rule's min (and at
 * most its max); else "{name} must be a number of at least {min}" (or "from
 * {min} to {max}").
 */
export function numberField(text: string, { name, min, max }: NumberRule): FieldCheck<number> {
  const trimmed = text.trim();
  const value = trimmed === "" ? Number.NaN : Number(trimmed);
  if (Number.isFinite(value) && value >= min && (max === undefined || value <= max)) return { ok: true, value };
  const range = max === undefined ? `of at least ${min}` : `from ${min} to ${max}`;
  return { ok: false, message: `${name} must be a number ${range}` };
}
