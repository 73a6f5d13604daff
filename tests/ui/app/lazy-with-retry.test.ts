import { expect, test } from "vitest";
import { importWithRetry } from "@/app/lazy-with-retry";

function loader(outcomes: readonly ("ok" | "fail")[]) {
  let calls = 0;
  const load = () => {
    const outcome = outcomes[calls] ?? "fail";
    calls += 1;
    return outcome === "ok" ? Promise.resolve(`module ${calls}`) : Promise.reject(new Error(`failure ${calls}`));
  };
  return { load, calls: () => calls };
}

test.each([
  { outcomes: ["ok"], result: "module 1", calls: 1, waits: [] },
  { outcomes: ["fail", "ok"], result: "module 2", calls: 2, waits: [1000] },
] as const)("$outcomes loads after $calls import(s)", async ({ outcomes, result, calls, waits }) => {
  const waited: number[] = [];
  const { load, calls: made } = loader(outcomes);
  await expect(importWithRetry(load, async (ms) => void waited.push(ms))).resolves.toBe(result);
  expect(made()).toBe(calls);
  expect(waited).toEqual(waits);
});

test("a second failure stands, with no third attempt", async () => {
  const { load, calls } = loader(["fail", "fail", "ok"]);
  await expect(importWithRetry(load, async () => {})).rejects.toThrow("failure 2");
  expect(calls()).toBe(2);
});
