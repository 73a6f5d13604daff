// Runs velmaris-web's HTTP requests off the page's main thread. Reading and
// parsing an answer of several megabytes (a large scan, a folder of 100,000
// entries) takes a while; here that is not the thread that draws the page.
// A parsed answer's long lists travel to the page in slices, each its own
// message, so that taking them in never holds the page for long either.
import { detachLongLists, type HttpAnswerMessage, type HttpRequestMessage } from "@/shell/http";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<HttpRequestMessage>) => void) | null;
  postMessage: (message: HttpAnswerMessage) => void;
};

async function answer({ id, url, init, json }: HttpRequestMessage): Promise<void> {
  const response = await fetch(url, init);
  const text = await response.text();
  if (!json || response.status !== 200) return scope.postMessage({ id, status: response.status, text });
  let value: unknown;
  try {
    value = JSON.parse(text) as unknown;
  } catch {
    return scope.postMessage({ id, status: response.status, text });
  }
  const { shell, slices } = detachLongLists(value);
  scope.postMessage({ id, status: response.status, json: shell, slices: slices.length });
  for (const slice of slices) scope.postMessage({ id, slice });
}

scope.onmessage = (event) => {
  answer(event.data).catch((error: unknown) =>
    scope.postMessage({ id: event.data.id, error: error instanceof Error ? error.message : String(error) }),
  );
};
