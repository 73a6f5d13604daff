export interface WhatsNextProps {
  navigate: (view: string) => void;
}

interface NextCard {
  emoji: string;
  title: string;
  text: string;
  view: string;
  badge: string | null;
}

// The gig-ready and song-coverage views do not exist yet: their ids show the
// dashboard, and no number key reaches them, so they carry no key badge.
const CARDS: readonly NextCard[] = [
  { emoji: "🔍", title: "Compare Drives", text: "See what's different between this drive and another", view: "compare", badge: "Press 3" },
  { emoji: "🛡", title: "Gig Ready Check", text: "Run pre-gig health checklist on this drive", view: "gigready", badge: null },
  { emoji: "🎤", title: "Song Checker", text: "Check coverage against popular song lists", view: "songtools", badge: null },
];

/** Three cards leading on from a finished scan. */
export function WhatsNext({ navigate }: WhatsNextProps) {
  return (
    <section aria-label="What's Next?" className="mt-8">
      <h2 className="mb-3 text-lg font-bold text-kelv-text">What's Next?</h2>
      <div className="grid grid-cols-3 gap-4">
        {CARDS.map((card) => (
          <button
            key={card.title}
            type="button"
            onClick={() => navigate(card.view)}
            className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4 text-left hover:border-kelv-yellow"
          >
            <div className="mb-2 text-2xl" aria-hidden="true">
              {card.emoji}
            </div>
            <div className="font-semibold text-kelv-text">{card.title}</div>
            <div className="mb-2 text-xs text-kelv-muted">{card.text}</div>
            {card.badge !== null && (
              <span className="rounded bg-kelv-surface-light px-2 py-0.5 text-xs text-kelv-muted">{card.badge}</span>
            )}
          </button>
        ))}
      </div>
    </section>
  );
}
