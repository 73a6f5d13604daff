export const RETRY_DELAY_MS = 1000;

function delay(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/**
 * Imports a module; when that fails, waits RETRY_DELAY_MS and imports once
 * more. The second attempt's outcome stands.
 */
export async function importWithRetry<T>(
  load: () => Promise<T>,
  wait: (ms: number) => Promise<void> = delay,
): Promise<T> {
  try {
    return await load();
  } catch {
    await wait(RETRY_DELAY_MS);
    return load();
  }
}
