import { ArrowLeft, ArrowRight, PackagePlus, RotateCw } from "lucide-react";
import type { BrowserProgress, TabSummary } from "../../domain/browserRecords";
import { BROWSER_SITES, GEOCACHING_SITE, hostOf, isSiteHost, type BrowserSite } from "../../domain/browserSites";
import { invoke } from "../../host/adapter";
import { errorText } from "../../host/errorText";
import { useTexts } from "../../ui/context/TextsContext";
import { BrowserStatusArea } from "./BrowserStatusArea";
import { quickAddButton } from "./quickAdd";

interface Props {
  activeTab: TabSummary | null;
  activeDbName: string | null;
  progress: BrowserProgress | null;
  quickAddSuccess: string | null;
  onQuickAdd: () => void;
  onErrorNotice: (text: string) => void;
}

type NavCommand = "gc_browser_go_back" | "gc_browser_go_forward" | "gc_browser_reload";

// A step the page cannot take (no history, no tab yet) has nothing to tell the user.
const navigate = (command: NavCommand) => () => void invoke(command).catch(() => undefined);

/** Back, forward and reload; the two sites; quick add; the status area with the policy badge. */
export function BrowserToolbar({ activeTab, activeDbName, progress, quickAddSuccess, onQuickAdd, onErrorNotice }: Props) {
  const t = useTexts();
  const host = hostOf(activeTab ? activeTab.url : GEOCACHING_SITE.startPage);
  const quickAdd = quickAddButton(t, activeTab, activeDbName, progress);
  const openSite = (site: BrowserSite) =>
    invoke("gc_browser_open_preset", { site: site.key }).catch((e: unknown) => onErrorNotice(errorText(e)));
  const navButtons = [
    { id: "browser-back-btn", label: t.browserBack, Icon: ArrowLeft, command: "gc_browser_go_back", spin: false },
    { id: "browser-forward-btn", label: t.browserForward, Icon: ArrowRight, command: "gc_browser_go_forward", spin: false },
    { id: "browser-reload-btn", label: t.browserReload, Icon: RotateCw, command: "gc_browser_reload", spin: !!activeTab?.loading },
  ] as const;
  return (
    <div className="browser-toolbar">
      <div className="browser-toolbar-group">
        {navButtons.map(({ id, label, Icon, command, spin }) => (
          <button key={id} type="button" className="icon-btn" id={id} title={label} aria-label={label} onClick={navigate(command)}>
            <Icon size={15} className={spin ? "spin" : undefined} />
          </button>
        ))}
      </div>
      <div className="browser-toolbar-group">
        {BROWSER_SITES.map((site) => (
          <button
            key={site.key}
            type="button"
            className={`btn btn-secondary btn-xs browser-site-btn${isSiteHost(host, site) ? " is-active" : ""}`}
            id={`browser-site-${site.key}`}
            title={site.startPage}
            aria-pressed={isSiteHost(host, site)}
            onClick={() => void openSite(site)}
          >
            {site.name}
          </button>
        ))}
      </div>
      {/* a disabled button shows no tooltip in every engine: the wrapper carries it */}
      <span className="browser-quick-add" title={quickAdd.tooltip}>
        <button type="button" className="btn btn-primary btn-xs" id="browser-quick-add-btn" aria-label={t.browserQuickAddBtn} disabled={!quickAdd.enabled} onClick={onQuickAdd}>
          <PackagePlus size={13} />
          <span className="browser-quick-add-label">{t.browserQuickAddBtn}</span>
        </button>
      </span>
      <BrowserStatusArea activeDbName={activeDbName} progress={progress} quickAddSuccess={quickAddSuccess} />
    </div>
  );
}
