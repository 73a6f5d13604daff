// Records of the Clean Up view's file actions, with the wire's own field names.
// Object types (not interfaces), so that they stay assignable to JsonObject.

/** The counts of a batch of file actions (moves, folder removals, metadata deletions). */
export type BatchResult = {
  succeeded: number;
  failed: number;
  /** One message per failed item, naming the path and its error. */
  errors: string[];
};

/** One scattered file and the folder that is to receive it. */
export type FileMove = {
  source_path: string;
  destination_folder: string;
};
