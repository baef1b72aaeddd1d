#pragma once

// Counts the SQLite connections and statements still alive, so that sqlite3_shutdown runs only
// after the last of them is released (shutting down under a live statement is undefined).
void NoteSqlConnectionOpened();
void NoteSqlConnectionClosed();
void NoteSqlStatementPrepared();
void NoteSqlStatementFinalized();
