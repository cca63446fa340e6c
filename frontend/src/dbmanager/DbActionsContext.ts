import { requiredContext } from "../ui/context/requiredContext";
import type { DatabaseActions } from "./useDatabaseActions";

/** Creating, opening, switching and managing the collection databases. */
export const [DbActionsContext, useDbActions] = requiredContext<DatabaseActions>("DbActionsContext");
