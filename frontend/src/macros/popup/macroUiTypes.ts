// A running macro's popup form as the back end sends it, and the answer the interface gives.

export interface MacroUiOption {
  value: string;
  label: string;
}

export interface MacroUiField {
  type: string;
  id: string;
  label: string;
  description: string | null;
  placeholder: string | null;
  value: unknown;
  options: MacroUiOption[];
  min: number | null;
  max: number | null;
  step: number | null;
  required: boolean;
}

export interface MacroUiButton {
  id: string;
  label: string;
  variant: string;
  cancel: boolean;
}

export interface MacroUiRequest {
  requestId: string;
  title: string;
  description: string | null;
  width: number | null;
  fields: MacroUiField[];
  buttons: MacroUiButton[];
  dryRun: boolean;
}

export interface MacroUiResponse {
  cancelled: boolean;
  button: string;
  values: Record<string, unknown>;
}

export const DISMISSED: MacroUiResponse = Object.freeze({ cancelled: true, button: "cancel", values: {} }) as MacroUiResponse;
