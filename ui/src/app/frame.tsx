import { AchievementsBanner } from "@/app/achievements-banner";
import { CommandPalette } from "@/app/command-palette";
import { Header } from "@/app/header";
import { Sidebar } from "@/app/sidebar";
import { ViewArea } from "@/app/view-area";
import type { ViewId } from "@/app/view-table";
import type { Theme } from "@/lib/storage";

export interface FrameProps {
  currentView: string;
  navigate: (view: ViewId | string) => void;
  paletteOpen: boolean;
  closePalette: () => void;
  theme: Theme;
  toggleTheme: () => void;
}

/** Header, sidebar and the current view, with the palette over them when open. */
export function Frame({ currentView, navigate, paletteOpen, closePalette, theme, toggleTheme }: FrameProps) {
  return (
    <>
      <AchievementsBanner />
      <Header />
      <div className="flex min-h-0 flex-1">
        <Sidebar currentView={currentView} onNavigate={navigate} theme={theme} onToggleTheme={toggleTheme} />
        <ViewArea currentView={currentView} navigate={navigate} />
      </div>
      {paletteOpen && (
        <CommandPalette
          onClose={closePalette}
          onOpenView={(view) => {
            navigate(view);
            closePalette();
          }}
        />
      )}
    </>
  );
}
