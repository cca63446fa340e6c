import { createContext, useContext, type Context } from "react";

/**
 * A context without a usable default: what it carries (the root's actions)
 * cannot be faked by a no-op, so a part rendered outside its provider fails at
 * once, naming the context, instead of drawing buttons that do nothing.
 */
export function requiredContext<T>(name: string): [Context<T | null>, () => T] {
  const context = createContext<T | null>(null);
  context.displayName = name;
  const useRequired = (): T => {
    const value = useContext(context);
    if (value === null) throw new Error(`${name}: used outside its provider`);
    return value;
  };
  return [context, useRequired];
}
