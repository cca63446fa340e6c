import { describe, expect, it } from "vitest";
import { collationKey, compareKeys, compareText } from "./collation";

const sign = (n: number) => Math.sign(n);

describe("compareKeys", () => {
  it.each([
    ["10", "9"],
    ["a b", "ab"],
    ["a", "A"],
    ["Müller", "Mueller"],
    ["Muller", "Müller"],
    ["Straße", "Strasse"],
    ["Straße 2", "Strasse 1"],
    ["éclair", "Eclair"],
    ["Cache #3", "Cache 3"],
    ["Cache-3", "Cache 3"],
    ["", "a"],
    ["abc", "ab"],
    ["Zeche", "Öl"],
    ["Öl", "Ol"],
  ])("orders %j and %j as the collation does", (a, b) => {
    expect(sign(compareKeys(collationKey(a), collationKey(b)))).toBe(sign(compareText(a, b)));
    expect(sign(compareKeys(collationKey(b), collationKey(a)))).toBe(sign(compareText(b, a)));
  });

  it("agrees with the collation on random texts of letters, umlauts, digits, blanks and punctuation", () => {
    const alphabet = "aAbBeEéoOöÖuUüÜsßzZ09 1-#.'(";
    let seed = 7;
    const random = () => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed / 2147483648;
    };
    const texts = Array.from({ length: 400 }, () =>
      Array.from({ length: 1 + Math.floor(random() * 6) }, () => alphabet[Math.floor(random() * alphabet.length)]).join(""),
    );
    const keys = texts.map(collationKey);
    for (let i = 0; i < texts.length; i++) {
      for (let j = 0; j < texts.length; j += 7) {
        const expected = sign(compareText(texts[i], texts[j]));
        if (sign(compareKeys(keys[i], keys[j])) !== expected) throw new Error(`${JSON.stringify(texts[i])} vs ${JSON.stringify(texts[j])}`);
      }
    }
  });
});
