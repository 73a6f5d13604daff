// The guard that drops late answers. Every call a component starts is a
// round; its answer is shown only while that round is the current one and the
// component is still open. Calls are never cancelled: a round that ended
// simply lets its answer fall on the floor.

/** True while the round it was made for is current and the keeper open. */
export type RoundTest = () => boolean;

export interface RoundKeeper {
  /** Starts a new round (ending the one before) and returns its test. */
  start: () => RoundTest;
  /** Ends the current round without starting work (a new choice, say). */
  cancel: () => void;
  /** The component is shown (again): rounds started from now on may answer. */
  open: () => void;
  /** The component was left: every round so far is over for good. */
  close: () => void;
}

export function createRoundKeeper(): RoundKeeper {
  let round = 0;
  let isOpen = true;
  return {
    start() {
      round += 1;
      const mine = round;
      return () => isOpen && round === mine;
    },
    cancel() {
      round += 1;
    },
    open() {
      isOpen = true;
    },
    close() {
      isOpen = false;
      // A round started before the close stays over when the keeper reopens
      // (React runs a component's effects twice in development).
      round += 1;
    },
  };
}
