import { useCallback, useState } from "react";
import { useRounds } from "@/hooks/use-rounds";
import { rejectionText } from "@/shell/invoke";

export interface TabCall {
  /** A call of this slot is running (its button disabled, with a spinner). */
  busy: boolean;
  /** The rejection text of the last call, for the danger box under the button. */
  error: string | null;
  /**
   * Runs `call` as a new round: earlier answers of this slot are dropped from
   * now on. The answer reaches `onAnswer`, and a rejection `error`, only while
   * the round is current and the tab is still shown; the call itself is
   * never cancelled.
   */
  run: <T>(call: () => Promise<T>, onAnswer: (answer: T) => void) => Promise<void>;
  /** Drops the running call's answer (a new choice) and clears the error. */
  reset: () => void;
  /** Shows a text of the tab's own in the danger box. */
  fail: (text: string) => void;
}

/** One command slot of a tab: its busy flag, its error, and the guard against late answers. */
export function useTabCall(): TabCall {
  const rounds = useRounds();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const run = useCallback(
    async <T>(call: () => Promise<T>, onAnswer: (answer: T) => void) => {
      const current = rounds.start();
      setBusy(true);
      setError(null);
      try {
        const answer = await call();
        if (current()) onAnswer(answer);
      } catch (reason) {
        if (current()) setError(rejectionText(reason));
      } finally {
        if (current()) setBusy(false);
      }
    },
    [rounds],
  );

  const reset = useCallback(() => {
    rounds.cancel();
    setBusy(false);
    setError(null);
  }, [rounds]);

  const fail = useCallback(
    (text: string) => {
      rounds.cancel();
      setBusy(false);
      setError(text);
    },
    [rounds],
  );

  return { busy, error, run, reset, fail };
}
