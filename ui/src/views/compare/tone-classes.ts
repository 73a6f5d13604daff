import type { Tone } from "@/views/compare/compare-figures";

/** Text colour of a tone. */
export const TONE_TEXT: Record<Tone, string> = {
  success: "text-kelv-success",
  yellow: "text-kelv-yellow",
  blue: "text-kelv-blue",
  danger: "text-kelv-danger",
};
