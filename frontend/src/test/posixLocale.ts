// A process locale of C or POSIX, as the web view has it on a machine set to
// C.UTF-8: a collator made without a locale, and localeCompare without one,
// order by code point (upper case before every lower case letter).
const POSIX = "en-US-u-va-posix";

/** Makes the default collation the POSIX one until the returned function restores it. */
export function stubPosixProcessLocale(): () => void {
  const RealCollator = Intl.Collator;
  const realLocaleCompare = String.prototype.localeCompare;
  const Posix = function (locales?: string | string[], options?: Intl.CollatorOptions) {
    return new RealCollator(locales ?? POSIX, options);
  } as unknown as typeof Intl.Collator;
  Object.assign(Posix, { supportedLocalesOf: RealCollator.supportedLocalesOf });
  Object.defineProperty(Intl, "Collator", { value: Posix, configurable: true, writable: true });
  String.prototype.localeCompare = function (this: string, that: string, locales?: string | string[], options?: Intl.CollatorOptions) {
    return new RealCollator(locales ?? POSIX, options).compare(this, that);
  };
  return () => {
    Object.defineProperty(Intl, "Collator", { value: RealCollator, configurable: true, writable: true });
    String.prototype.localeCompare = realLocaleCompare;
  };
}
