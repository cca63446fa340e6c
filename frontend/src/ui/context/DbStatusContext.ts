import { createContext, useContext } from "react";
import { EMPTY_DB_STATUS, type DbStatus } from "../../domain/dbStatus";

export const DbStatusContext = createContext<DbStatus>(EMPTY_DB_STATUS);

/** The open collection database as the back end last reported it. */
export const useDbStatus = (): DbStatus => useContext(DbStatusContext);
