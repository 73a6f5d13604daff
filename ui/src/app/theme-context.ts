import { createContext, useContext } from "react";
import { readTheme, type Theme } from "@/lib/storage";

export interface ThemeApi {
  theme: Theme;
  /** Flips the theme, stores it in velmaris_theme and sets the document's data-theme. */
  toggleTheme: () => void;
}

/** The app's one theme, shared by the sidebar's switch and the Settings view's. */
export const ThemeContext = createContext<ThemeApi | null>(null);

/** The app's theme; outside the provider, the stored theme and a switch that does nothing. */
export function useTheme(): ThemeApi {
  return useContext(ThemeContext) ?? { theme: readTheme(), toggleTheme: () => {} };
}
