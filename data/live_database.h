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
// version 1. A version that cannot be read (another program holds the file, it is damaged) is
// not taken for 0: nothing is created then, and the next start tries again. Returns the result
// of OpenLiveDatabase.
int StartLiveDatabase();

// Why the last StartLiveDatabase found live.db unusable: CANNOT_OPEN, CORRUPT or BUSY, ...;
// NONE when it could read it.
CSqlFailure GetLiveDatabaseStartFailure();
// The message box text for a live.db the start could not use; empty when it can be used (a lock
// held by another program is only reported where a read or write meets it).
std::string DescribeLiveDatabaseStartFailure();

// What the status bar says for a failure of the database itself ("数据库正被其他程序占用，请稍后再
// 试" ...); empty for a failure of the statement or the row (a duplicate name), which the caller's
// own text describes.
std::string DescribeDatabaseFailure(CSqlFailure failure);

// Closes the connection and shuts SQLite down once no statement is left.
void CloseLiveDatabase();

// Runs the writes as one transaction on g_liveDatabase: committed when they report success,
// rolled back when one of them fails (they stop at the first failure) or the commit fails, so
// a bulk action is done whole or not at all. False when nothing was kept; GetLastFailure then
// tells why the writes failed, not how the rollback went.
bool RunLiveTransaction(const std::function<bool()>& writes);
