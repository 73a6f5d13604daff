// How the interface tells of a rename it made: the names with the white
// space that matters made visible (a page folds runs of spaces into one, so
// "Dance  Hits" → "Dance Hits" would read as no change at all), and what the
// drive's profile still says afterwards.

/** The mark shown for a white-space character that matters. */
export const SPACE_MARK = "␣";

const WHITE_SPACE = /^\s$/u;

/**
 * `name` with each white-space character that matters shown as "␣": every
 * one except a single plain space between two other characters (so a run
 * of two or more, one at either end, a tab or another kind of space).
 */
export function markedWhiteSpace(name: string): string {
  const characters = Array.from(name);
  return characters
    .map((character, index) => {
      if (!WHITE_SPACE.test(character)) return character;
      const before = characters[index - 1];
      const after = characters[index + 1];
      const lone =
        character === " " &&
        before !== undefined &&
        after !== undefined &&
        !WHITE_SPACE.test(before) &&
        !WHITE_SPACE.test(after);
      return lone ? character : SPACE_MARK;
    })
    .join("");
}

/** `name` between double quotes, its white space that matters marked: 'Dance  Hits' → '"Dance␣␣Hits"'. */
export function quotedName(name: string): string {
  return `"${markedWhiteSpace(name)}"`;
}

/**
 * Said after the application renamed or moved something on a drive: the
 * scan it keeps of the drive still names the old paths (Missing Files lists
 * them as missing) until the drive is scanned again.
 */
export const PROFILE_KEEPS_OLD_PATHS = "The drive's profile keeps the old paths until the next scan.";
