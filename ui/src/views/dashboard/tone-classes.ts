import type { Tone } from "@/views/dashboard/dashboard-figures";

/** Text colour of a tone. */
export const TEXT: Record<Tone, string> = {
  success: "text-kelv-success",
  yellow: "text-kelv-yellow",
  blue: "text-kelv-blue",
  danger: "text-kelv-danger",
  muted: "text-kelv-muted",
};

/** Fill of a bar in a tone. */
export const FILL: Record<Tone, string> = {
  success: "bg-kelv-success",
  yellow: "bg-kelv-yellow",
  blue: "bg-kelv-blue",
  danger: "bg-kelv-danger",
  muted: "bg-kelv-muted",
};

/** Border, background and text of a chip or badge in a tone. */
export const CHIP: Record<Tone, string> = {
  success: "border-kelv-success/40 bg-kelv-success/15 text-kelv-success",
  yellow: "border-kelv-yellow/40 bg-kelv-yellow/15 text-kelv-yellow",
  blue: "border-kelv-blue/40 bg-kelv-blue/15 text-kelv-blue",
  danger: "border-kelv-danger/40 bg-kelv-danger/15 text-kelv-danger",
  muted: "border-kelv-muted/40 bg-kelv-muted/15 text-kelv-muted",
};
