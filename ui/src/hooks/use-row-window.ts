import { useCallback, useEffect, useRef, useState, type RefObject, type UIEvent } from "react";
import { rowWindow, type RowWindow } from "@/lib/windowing";

const OVERSCAN = 10;

export interface RowWindowApi {
  window: RowWindow;
  /** The scrolling container. */
  viewportRef: RefObject<HTMLDivElement>;
  onScroll: (event: UIEvent<HTMLElement>) => void;
}

/** The rows of a list of `count` rows of `rowHeight` px that its scrolling container shows. */
export function useRowWindow(count: number, rowHeight: number): RowWindowApi {
  const viewportRef = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const [viewportHeight, setViewportHeight] = useState(0);

  useEffect(() => {
    const viewport = viewportRef.current;
    if (viewport === null) return;
    setViewportHeight(viewport.clientHeight);
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setViewportHeight(viewport.clientHeight));
    observer.observe(viewport);
    return () => observer.disconnect();
  }, []);

  const onScroll = useCallback((event: UIEvent<HTMLElement>) => setScrollTop(event.currentTarget.scrollTop), []);

  return {
    window: rowWindow({ count, rowHeight, scrollTop, viewportHeight, overscan: OVERSCAN }),
    viewportRef,
    onScroll,
  };
}
