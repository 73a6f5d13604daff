import { useCallback, useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { Frame } from "@/app/frame";
import { Onboarding } from "@/app/onboarding";
import { ThemeContext } from "@/app/theme-context";
import { isTextField, shortcutFor } from "@/app/shortcuts";
import { windowTitleFor, type ViewId } from "@/app/view-table";
import { readOnboardingComplete, readTheme, writeOnboardingComplete, writeTheme, type Theme } from "@/lib/storage";
import { rejectionText } from "@/shell/invoke";
import { subscribeWebKey, webKeyState } from "@/shell/web-key";
import { setTitle } from "@/shell/window";

export function applyTheme(theme: Theme): void {
  document.documentElement.setAttribute("data-theme", theme);
}

export function App() {
  const [onboarded, setOnboarded] = useState(readOnboardingComplete);
  const [currentView, setCurrentView] = useState<string>("dashboard");
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [theme, setTheme] = useState<Theme>(readTheme);
  // A new key taken from the address starts the frame and its view over, so
  // that what they show comes from the run that key belongs to.
  const { generation } = useSyncExternalStore(subscribeWebKey, webKeyState);

  const navigate = useCallback((view: ViewId | string) => setCurrentView(view), []);
  const closePalette = useCallback(() => setPaletteOpen(false), []);

  useEffect(() => {
    setTitle(windowTitleFor(currentView)).catch((reason: unknown) =>
      console.warn(`set title: ${rejectionText(reason)}`),
    );
  }, [currentView]);

  useEffect(() => {
    if (!onboarded) return;
    const onKeyDown = (event: KeyboardEvent) => {
      const action = shortcutFor({
        key: event.key,
        ctrlKey: event.ctrlKey,
        metaKey: event.metaKey,
        altKey: event.altKey,
        inField: isTextField(document.activeElement),
      });
      if (action === null) return;
      if (action.kind === "toggle-palette") {
        event.preventDefault();
        setPaletteOpen((open) => !open);
        return;
      }
      if (action.preventDefault) event.preventDefault();
      setCurrentView(action.view);
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [onboarded]);

  const toggleTheme = useCallback(() => {
    setTheme((current) => {
      const next: Theme = current === "dark" ? "light" : "dark";
      writeTheme(next);
      applyTheme(next);
      return next;
    });
  }, []);

  const themeApi = useMemo(() => ({ theme, toggleTheme }), [theme, toggleTheme]);

  if (!onboarded) {
    return (
      <Onboarding
        onFinish={() => {
          writeOnboardingComplete();
          setOnboarded(true);
        }}
      />
    );
  }
  return (
    <ThemeContext.Provider value={themeApi}>
      <Frame
        key={generation}
        currentView={currentView}
        navigate={navigate}
        paletteOpen={paletteOpen}
        closePalette={closePalette}
        theme={theme}
        toggleTheme={toggleTheme}
      />
    </ThemeContext.Provider>
  );
}
