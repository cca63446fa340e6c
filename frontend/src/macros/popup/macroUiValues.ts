// The working values of a popup form: how each field starts, which required field is missing, and the
// answer's values.
import type { MacroUiField } from "./macroUiTypes";

export type WorkingValue = string | boolean;
export type WorkingValues = Record<string, WorkingValue>;

/** Boxes that only show text: no working value, no answer, never required. */
export function isDisplayOnly(type: string): boolean {
  return type === "heading" || type === "info" || type === "divider" || type === "text_info" || type === "label";
}

function truthy(v: unknown): boolean {
  if (typeof v === "boolean") return v;
  if (typeof v === "number") return v !== 0 && !Number.isNaN(v);
  if (typeof v === "string") return v !== "";
  return typeof v === "object" && v !== null;
}

function asText(v: unknown): string {
  if (v === null || v === undefined) return "";
  if (typeof v === "string") return v;
  if (typeof v === "object") return JSON.stringify(v);
  return String(v);
}

export function initialValue(field: MacroUiField): WorkingValue {
  switch (field.type) {
    case "checkbox":
      return truthy(field.value);
    case "number":
      return typeof field.value === "number" && Number.isFinite(field.value) ? String(field.value) : asText(field.value);
    case "select":
    case "radio": {
      const text = asText(field.value);
      if (text !== "") return text;
      return field.options[0]?.value ?? "";
    }
    default:
      return asText(field.value);
  }
}

export function initialValues(fields: MacroUiField[]): WorkingValues {
  const values: WorkingValues = {};
  for (const f of fields) if (!isDisplayOnly(f.type)) values[f.id] = initialValue(f);
  return values;
}

/** The first required field left empty, or null. */
export function firstMissingRequired(fields: MacroUiField[], values: WorkingValues): MacroUiField | null {
  for (const f of fields) {
    if (isDisplayOnly(f.type) || !f.required) continue;
    const v = values[f.id];
    if (f.type === "checkbox" ? v !== true : String(v ?? "").trim() === "") return f;
  }
  return null;
}

function numberValue(text: string): number {
  const trimmed = text.trim().replace(",", ".");
  if (trimmed === "") return 0;
  const n = Number(trimmed);
  return Number.isFinite(n) ? n : 0;
}

export function answerValues(fields: MacroUiField[], values: WorkingValues): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const f of fields) {
    if (isDisplayOnly(f.type)) continue;
    const v = values[f.id];
    if (f.type === "checkbox") out[f.id] = v === true;
    else if (f.type === "number") out[f.id] = numberValue(String(v ?? ""));
    else out[f.id] = typeof v === "string" ? v : "";
  }
  return out;
}
