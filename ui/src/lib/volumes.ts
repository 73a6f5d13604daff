// Where external volumes are mounted. The native side tests the same roots
// (the mounted-drive list); keep the two lists equal.

/** "/Volumes/" (where it exists) and the Linux mount roots. */
export const VOLUME_ROOTS = ["/Volumes/", "/media/", "/run/media/", "/mnt/"] as const;

/**
 * True when `path` lies on a mounted volume: it begins with one of the roots
 * and names something below it ("/media/" alone does not count).
 */
export function isOnVolume(path: string): boolean {
  return VOLUME_ROOTS.some((root) => path.startsWith(root) && path.length > root.length);
}
