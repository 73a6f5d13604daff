// The contrast of the theme's text colours on the backgrounds they are used
// on, read from the stylesheet itself: body text and figures reach 4.5:1 in
// both themes. (Large text needs only 3:1; every pair here is held to 4.5.)
import { readFileSync } from "node:fs";
import { describe, expect, test } from "vitest";

const css = readFileSync(new URL("../../../ui/src/index.css", import.meta.url), "utf8");

/** The custom properties set in the first block that starts with `opening`. */
function block(opening: string): Record<string, string> {
  const start = css.indexOf(opening);
  if (start < 0) throw new Error(`no ${opening} block in index.css`);
  const body = css.slice(start + opening.length, css.indexOf("}", start));
  const values: Record<string, string> = {};
  for (const match of body.matchAll(/--([\w-]+):\s*(#[0-9a-fA-F]{3,6})\s*;/gu)) values[match[1] as string] = match[2] as string;
  return values;
}

type Rgb = [number, number, number];

function rgb(hex: string): Rgb {
  const digits = hex.slice(1);
  const full = digits.length === 3 ? [...digits].map((digit) => digit + digit).join("") : digits;
  return [0, 2, 4].map((at) => parseInt(full.slice(at, at + 2), 16)) as Rgb;
}

/** `color` at `alpha` over `under`, as the browser composes it. */
function over(color: Rgb, alpha: number, under: Rgb): Rgb {
  return color.map((channel, index) => channel * alpha + (under[index] as number) * (1 - alpha)) as Rgb;
}

function luminance(color: Rgb): number {
  const [r, g, b] = color.map((channel) => {
    const c = channel / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  }) as Rgb;
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

function contrast(a: Rgb, b: Rgb): number {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x) as [number, number];
  return (light + 0.05) / (dark + 0.05);
}

const dark = { ...block("@theme {"), ...block(":root {") };
const light = { ...dark, ...block('[data-theme="light"] {') };

function theme(values: Record<string, string>) {
  const token = (name: string) => {
    const value = values[`color-kelv-${name}`] ?? values[name];
    if (value === undefined) throw new Error(`no --color-kelv-${name} or --${name}`);
    return rgb(value);
  };
  return { token };
}

interface Pair {
  what: string;
  text: (t: ReturnType<typeof theme>) => Rgb;
  background: (t: ReturnType<typeof theme>) => Rgb;
}

const plain = ["black", "surface", "surface-light"] as const;
const texts = ["text", "muted", "yellow", "blue", "danger", "success"] as const;

const PAIRS: Pair[] = [
  ...texts.flatMap((text) =>
    plain.map((background) => ({
      what: `${text} on ${background}`,
      text: (t: ReturnType<typeof theme>) => t.token(text),
      background: (t: ReturnType<typeof theme>) => t.token(background),
    })),
  ),
  // Boxes and badges tinted with their own colour.
  ...(
    [
      ["danger", 0.15, "black"],
      ["yellow", 0.1, "black"],
      ["yellow", 0.15, "surface"],
      ["blue", 0.1, "black"],
      ["blue", 0.15, "black"],
      ["success", 0.15, "black"],
    ] as const
  ).map(([color, alpha, under]) => ({
    what: `${color} on ${color}/${alpha * 100} over ${under}`,
    text: (t: ReturnType<typeof theme>) => t.token(color),
    background: (t: ReturnType<typeof theme>) => over(t.token(color), alpha, t.token(under)),
  })),
  {
    what: "the current sidebar entry: yellow on blue/20 over surface",
    text: (t) => t.token("yellow"),
    background: (t) => over(t.token("blue"), 0.2, t.token("surface")),
  },
  { what: "primary button: black on yellow", text: (t) => t.token("black"), background: (t) => t.token("yellow") },
  { what: "primary button hovered: black on yellow-dim", text: (t) => t.token("black"), background: (t) => t.token("yellow-dim") },
  { what: "Cancel scan: black on danger", text: (t) => t.token("black"), background: (t) => t.token("danger") },
  {
    what: "scan complete message: black on success/90 over black",
    text: (t) => t.token("black"),
    background: (t) => over(t.token("success"), 0.9, t.token("black")),
  },
  {
    what: "Critical risk box: its text on red-950/20 over black",
    text: (t) => t.token("critical-text"),
    background: (t) => over(rgb("#450a0a"), 0.2, t.token("black")),
  },
  {
    what: "Critical priority on a card",
    text: (t) => t.token("critical-text"),
    background: (t) => t.token("surface-light"),
  },
];

describe.each([
  ["dark", dark],
  ["light", light],
])("the %s theme", (_name, values) => {
  const t = theme(values);
  test.each(PAIRS.map((pair) => [pair.what, pair] as const))("%s reaches 4.5:1", (_what, pair) => {
    expect(contrast(pair.text(t), pair.background(t))).toBeGreaterThanOrEqual(4.5);
  });
});

test("the light theme overrides every colour token", () => {
  const tokens = Object.keys(block("@theme {")).filter((name) => name.startsWith("color-kelv-"));
  expect(tokens).toHaveLength(12);
  expect(tokens.filter((name) => block('[data-theme="light"] {')[name] === undefined)).toEqual([]);
});
