// Puzzle helpers of the calculator. Everything typed is text read through
// tables: nothing is ever evaluated.

/** The sum of the decimal digits of the whole part of |n|. */
export function crossSum(n: number): number {
  const digits = String(Math.trunc(Math.abs(n)));
  let sum = 0;
  for (const d of digits) sum += Number(d);
  return sum;
}

/** The cross sum repeated down to one digit. */
export function digitalRoot(n: number): number {
  let v = Math.trunc(Math.abs(n));
  while (v >= 10) v = crossSum(v);
  return v;
}

export type UmlautMode = "standard" | "expand";

export interface LetterValueStats {
  bww: number;
  reverseBww: number;
  crossSum: number;
  iterCrossSum: number;
  digitSum: number;
  letterCount: number;
  charCount: number;
  wordCount: number;
}

const EXPANSIONS: Record<string, string> = { Ä: "AE", ä: "AE", Ö: "OE", ö: "OE", Ü: "UE", ü: "UE", ß: "SS", ẞ: "SS" };
const UMLAUT_VALUES: Record<string, number> = { Ä: 27, Ö: 28, Ü: 29 };

export function letterValueStats(text: string, mode: UmlautMode): LetterValueStats {
  const source = mode === "expand" ? text.replace(/[ÄäÖöÜüßẞ]/g, (ch) => EXPANSIONS[ch]) : text;
  let bww = 0;
  let reverseBww = 0;
  let digitSum = 0;
  let letterCount = 0;
  for (const ch of source) {
    if (mode === "standard" && (ch === "ß" || ch === "ẞ")) {
      bww += 30;
      reverseBww += 30;
      letterCount += 1;
      continue;
    }
    const up = ch.toUpperCase();
    if (up.length === 1 && up >= "A" && up <= "Z") {
      const place = up.charCodeAt(0) - 64;
      bww += place;
      reverseBww += 27 - place;
      letterCount += 1;
    } else if (mode === "standard" && UMLAUT_VALUES[up] !== undefined) {
      bww += UMLAUT_VALUES[up];
      reverseBww += UMLAUT_VALUES[up];
      letterCount += 1;
    } else if (ch >= "0" && ch <= "9") {
      digitSum += Number(ch);
    }
  }
  const trimmed = text.trim();
  return {
    bww,
    reverseBww,
    crossSum: crossSum(bww),
    iterCrossSum: digitalRoot(bww),
    digitSum,
    letterCount,
    charCount: [...text].length,
    wordCount: trimmed === "" ? 0 : trimmed.split(/\s+/).length,
  };
}

function mapLetters(text: string, map: (offset: number) => number): string {
  return text.replace(/[A-Za-z]/g, (ch) => {
    const base = ch <= "Z" ? 65 : 97;
    return String.fromCharCode(base + map(ch.charCodeAt(0) - base));
  });
}

export function caesarShift(text: string, n: number): string {
  const shift = ((Math.trunc(n) % 26) + 26) % 26;
  return mapLetters(text, (o) => (o + shift) % 26);
}

export function atbash(text: string): string {
  return mapLetters(text, (o) => 25 - o);
}

export function mirrorText(text: string): string {
  return [...text].reverse().join("");
}

const MORSE: Record<string, string> = {
  A: ".-", B: "-...", C: "-.-.", D: "-..", E: ".", F: "..-.", G: "--.", H: "....", I: "..", J: ".---", K: "-.-", L: ".-..",
  M: "--", N: "-.", O: "---", P: ".--.", Q: "--.-", R: ".-.", S: "...", T: "-", U: "..-", V: "...-", W: ".--", X: "-..-",
  Y: "-.--", Z: "--..", "0": "-----", "1": ".----", "2": "..---", "3": "...--", "4": "....-", "5": ".....", "6": "-....",
  "7": "--...", "8": "---..", "9": "----.", ".": ".-.-.-", ",": "--..--", "?": "..--..", "/": "-..-.", "-": "-....-",
  Ä: ".-.-", Ö: "---.", Ü: "..--",
};
const FROM_MORSE = new Map(Object.entries(MORSE).map(([ch, code]) => [code, ch]));

export function morseEncode(text: string): string {
  return text
    .trim()
    .split(/\s+/)
    .filter((w) => w !== "")
    .map((word) => [...word.toUpperCase()].map((ch) => MORSE[ch] ?? ch).join(" "))
    .join(" / ");
}

/** Dots and dashes as typed on phones and in word processors read as the plain ones. */
function normaliseMorse(text: string): string {
  return text.trim().replace(/[·•]/g, ".").replace(/[–—_]/g, "-");
}

export function morseDecode(text: string): string {
  const clean = normaliseMorse(text);
  if (clean === "") return "";
  return clean
    .split(/\s*\/\s*|\s{3,}/)
    .map((word) =>
      word
        .split(/\s+/)
        .filter((code) => code !== "")
        .map((code) => FROM_MORSE.get(code) ?? "?")
        .join(""),
    )
    .join(" ");
}

/** Only white space, dots, dashes (in their look-alikes) and slashes, with at least one dot or dash. */
export function looksLikeMorse(text: string): boolean {
  const t = text.trim();
  return t !== "" && /^[\s.\-·•–—_/]+$/.test(t) && /[.\-·•–—_]/.test(t);
}
