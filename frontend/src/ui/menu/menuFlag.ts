/** A menu's open flag as the shell hands it down: a value, or a change of the old value. */
export type MenuFlagUpdate = boolean | ((open: boolean) => boolean);
export type SetMenuFlag = (update: MenuFlagUpdate) => void;
