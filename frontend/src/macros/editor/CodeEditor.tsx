import { memo, useCallback, useLayoutEffect, useMemo, useRef, type KeyboardEvent, type RefObject } from "react";
import { highlightSegments, lineCount, type LayerSegment } from "./highlightRhai";
import { splitIntoLines, updateLayer } from "./layerLines";
import { markKeystroke, measureRepaint } from "./keystrokeTiming";
import { lineNumberSegments } from "./lineNumbers";

interface Props {
  areaRef: RefObject<HTMLTextAreaElement | null>;
  code: string;
  /** The find layer's runs, or null while it is not shown. */
  findSegments: readonly LayerSegment[] | null;
  errorLine: number | null;
  label: string;
  onTyped: (code: string, selectionStart: number, selectionEnd: number) => void;
  onSelectionSeen: (start: number, end: number) => void;
  onPositionActivity: () => void;
  onKeyDown: (e: KeyboardEvent<HTMLTextAreaElement>) => void;
}

interface LayerProps {
  segments: readonly LayerSegment[];
  tag?: string;
  className: string;
  layerRef: RefObject<HTMLPreElement | null>;
}

/** A layer filled with DOM nodes built from its runs (never from markup), line by line. */
const Layer = memo(function Layer({ segments, tag, className, layerRef }: LayerProps) {
  const lines = useMemo(() => splitIntoLines(segments), [segments]);
  useLayoutEffect(() => {
    if (layerRef.current) updateLayer(layerRef.current, lines, tag);
  }, [lines, tag, layerRef]);
  return <pre ref={layerRef} className={className} aria-hidden="true" />;
});

/**
 * The layered text area: line numbers beside a stage where the find marks and
 * the highlighted text lie under a transparent text area with the same metrics.
 */
export function CodeEditor(props: Props) {
  const { areaRef, code, findSegments, errorLine, onTyped, onSelectionSeen, onPositionActivity } = props;
  const highlightRef = useRef<HTMLPreElement | null>(null);
  const findRef = useRef<HTMLPreElement | null>(null);
  const numbersRef = useRef<HTMLPreElement | null>(null);

  const highlighted = useMemo(() => highlightSegments(code), [code]);
  const lines = useMemo(() => lineCount(code), [code]);
  const numbers = useMemo(() => lineNumberSegments(lines, errorLine), [lines, errorLine]);

  const syncScroll = useCallback(() => {
    const area = areaRef.current;
    if (!area) return;
    for (const layer of [highlightRef.current, findRef.current]) {
      if (!layer) continue;
      layer.scrollTop = area.scrollTop;
      layer.scrollLeft = area.scrollLeft;
    }
    if (numbersRef.current) numbersRef.current.scrollTop = area.scrollTop;
  }, [areaRef]);

  // The text area is left uncontrolled: React would rewrite its whole default text on
  // every keystroke. A text from elsewhere (opening, undo, replace) is put in here.
  useLayoutEffect(() => {
    const area = areaRef.current;
    if (area && area.value !== code) area.value = code;
  }, [code, areaRef]);

  // The repainted layers follow the text area's scroll, also after the text changed its height.
  useLayoutEffect(() => {
    syncScroll();
    measureRepaint();
  }, [highlighted, findSegments, syncScroll]);

  const seen = (e: { currentTarget: HTMLTextAreaElement }) => {
    onSelectionSeen(e.currentTarget.selectionStart, e.currentTarget.selectionEnd);
    onPositionActivity();
  };

  return (
    <div className="macro-code-editor">
      <Layer layerRef={numbersRef} className="macro-line-numbers" segments={numbers} />
      <div className="macro-code-stage">
        {findSegments !== null && (
          <Layer layerRef={findRef} className="macro-layer macro-find-layer" segments={findSegments} tag="mark" />
        )}
        <Layer layerRef={highlightRef} className="macro-layer macro-highlight-layer" segments={highlighted} />
        <textarea
          ref={areaRef}
          id="macro-code-input"
          className="macro-layer macro-text-input"
          aria-label={props.label}
          defaultValue=""
          spellCheck={false}
          autoCapitalize="off"
          autoComplete="off"
          autoCorrect="off"
          wrap="off"
          onChange={(e) => {
            markKeystroke();
            onTyped(e.target.value, e.target.selectionStart, e.target.selectionEnd);
          }}
          onKeyDown={(e) => {
            onSelectionSeen(e.currentTarget.selectionStart, e.currentTarget.selectionEnd);
            props.onKeyDown(e);
          }}
          onKeyUp={seen}
          onMouseUp={seen}
          onSelect={seen}
          onClick={seen}
          onScroll={() => {
            syncScroll();
            onPositionActivity();
          }}
        />
      </div>
    </div>
  );
}
