import { useCallback, useEffect, useMemo, useRef } from "react";

export interface Rounds {
  /**
   * Starts a new round and returns its test: true while the view is mounted
   * and no later round has started. An answer whose round is over is dropped.
   */
  start: () => () => boolean;
  /** Ends the current round without starting work (a new choice, say). */
  cancel: () => void;
}

/** Rounds of a view's calls, so that only the latest call's answer is shown. */
export function useRounds(): Rounds {
  const live = useRef(true);
  const round = useRef(0);

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const start = useCallback(() => {
    const mine = ++round.current;
    return () => live.current && round.current === mine;
  }, []);
  const cancel = useCallback(() => {
    round.current += 1;
  }, []);
  return useMemo(() => ({ start, cancel }), [start, cancel]);
}
