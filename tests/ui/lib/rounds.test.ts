import { describe, expect, test } from "vitest";
import { createRoundKeeper, type RoundTest } from "@/lib/rounds";

// Steps: "start X" starts a call X, "answer X" is its answer arriving (kept
// when its test passes), "cancel", "close" (the tab was left), "open" (shown
// again). The result is the answers that were kept, in arrival order.
function play(steps: readonly string[]): string[] {
  const keeper = createRoundKeeper();
  const calls = new Map<string, RoundTest>();
  const kept: string[] = [];
  for (const step of steps) {
    const [verb, name = ""] = step.split(" ");
    if (verb === "start") calls.set(name, keeper.start());
    else if (verb === "answer") {
      const current = calls.get(name);
      if (current === undefined) throw new Error(`no call ${name}`);
      if (current()) kept.push(name);
    } else if (verb === "cancel") keeper.cancel();
    else if (verb === "close") keeper.close();
    else if (verb === "open") keeper.open();
    else throw new Error(`unknown step ${step}`);
  }
  return kept;
}

describe("the round keeper keeps only the current round's answer while the tab is shown", () => {
  test.each<[string, string[], string[]]>([
    ["a lone call answers", ["start a", "answer a"], ["a"]],
    ["a later call ends the earlier one", ["start a", "start b", "answer a", "answer b"], ["b"]],
    ["answers out of order: only the latest counts", ["start a", "start b", "answer b", "answer a"], ["b"]],
    ["a new choice (cancel) drops the running answer", ["start a", "cancel", "answer a"], []],
    ["a call after a cancel answers", ["start a", "cancel", "start b", "answer b"], ["b"]],
    ["the tab was left while its call ran", ["start a", "close", "answer a"], []],
    ["left and shown again: the old call stays dropped", ["start a", "close", "open", "answer a"], []],
    ["shown again: a new call answers", ["start a", "close", "open", "start b", "answer a", "answer b"], ["b"]],
    ["a call started after the close answers nothing", ["close", "start a", "answer a"], []],
    ["an answer that came before the close is kept", ["start a", "answer a", "close"], ["a"]],
  ])("%s", (_name, steps, kept) => {
    expect(play(steps)).toEqual(kept);
  });

  test("each tab has its own keeper: leaving one never lets its answer reach the other", () => {
    const left = createRoundKeeper();
    const shown = createRoundKeeper();
    const leftCall = left.start();
    left.close();
    const shownCall = shown.start();
    expect([leftCall(), shownCall()]).toEqual([false, true]);
  });
});
