import { useEffect, useState } from "react";
import { createRoundKeeper, type RoundKeeper } from "@/lib/rounds";

export type Rounds = Pick<RoundKeeper, "start" | "cancel">;

/**
 * Rounds of a component's calls, so that only the latest call's answer is
 * shown, and none after the component was unmounted (a tab that was left).
 */
export function useRounds(): Rounds {
  const [keeper] = useState(createRoundKeeper);

  useEffect(() => {
    keeper.open();
    return () => keeper.close();
  }, [keeper]);

  return keeper;
}
