#pragma once

#include "util/versioned_database.h"

#include <functional>
#include <string>
#include <vector>

// The program's database: every stored product, course, quiz question, nine-grid round and
// emoticon lives in live.db under src/data/ of the program folder. One connection serves the
// whole run on the UI thread; every table function prepares its statement on it.
class CLiveDatabase : public CVersionedDatabase {
public:
    CLiveDatabase() = default;
};

// The one database object; it holds a connection from OpenLiveDatabase to CloseLiveDatabase.
extern CLiveDatabase g_liveDatabase;

// Opens live.db, creating src/data/ and the file when missing. DB_OPEN_CREATED for a new file,
// DB_OPEN_EXISTING for an existing one, DB_OPEN_FAILED when nothing could be opened.
int OpenLiveDatabase();

// The five CREATE TABLE texts, in the order CreateLiveSchema runs them.
std::vector<std::string> BuildLiveSchemaTexts();

// Creates the five tables on g_liveDatabase. Failures are ignored, so tables that already exist
// stay as they are.
void CreateLiveSchema();

// The start-up sequence: opens the database; a new file gets its tables (its version stays 0
// until the next start); an existing file below version 1 gets them too and is marked
// version 1. Returns the result of OpenLiveDatabase.
int StartLiveDatabase();

// Closes the connection and shuts SQLite down once no statement is left.
void CloseLiveDatabase();

// Runs the writes as one transaction on g_liveDatabase: committed when they report success,
// rolled back when one of them fails (they stop at the first failure) or the commit fails, so
// a bulk action is done whole or not at all. False when nothing was kept.
bool RunLiveTransaction(const std::function<bool()>& writes);
