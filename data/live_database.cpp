/*
 * Owns the program-wide connection to live.db and its start-up. StartLiveDatabase opens or creates
 * the file. It then creates the five tables on a new file, or on one whose schema version reads
 * below 1, and records in s_startFailure why the file could not be used. The describe functions
 * turn a CSqlFailure into dialog or status text. RunLiveTransaction wraps a caller's writes in
 * BEGIN and COMMIT, rolling back on failure.
 */
#include "data/live_database.h"

#include "platform/system/files.h"
#include "util/folders.h"
#include "util/sql_builder.h"

#include <sqlite3.h>

#include <set>

CLiveDatabase g_liveDatabase;

namespace {
// Reset to NONE at every start, so an earlier start's failure does not linger for the describe
// functions.
CSqlFailure s_startFailure = CSqlFailure::NONE;
} // namespace

int OpenLiveDatabase() {
    const std::string dataFolder = GetProgramFolder() + "src/data/";
    // The folder is created when missing, so OpenOrCreate has a directory for a new file.
    if (!FileExists(dataFolder))
        CreateDirectoryTree(dataFolder);
    std::string path = dataFolder + "live.db";
    g_liveDatabase.SetPath(path);
    return g_liveDatabase.OpenOrCreate(path);
}

std::vector<std::string> BuildLiveSchemaTexts() {
    // Ordered as the texts themselves sort, which is the order they have always run in.
    std::set<std::string, CUtf16CodeUnitLess> texts;
    CSqlColumnMap columns;
    const CSqlColumnList noUnique = CSqlColumnList::Absent();

    // One column map is refilled per table and cleared after each insert, so no column carries
    // into the next table's text.
    columns.Set("_id", SqlAutoIdType())
        .Set("title", "VARCHAR(100) NOT NULL")
        .Set("file", "TEXT NOT NULL")
        .Set("answer", "TEXT NOT NULL")
        .Set("word", "TEXT NOT NULL")
        .Set("subtime", SqlTypeWithDefault("LONG", "0"))
        .Set("substate", SqlTypeWithDefault("INT(2)", "0"));
    texts.insert(BuildCreateTable(columns, "live_subject", noUnique));
    columns.Clear();

    columns.Set("_id", SqlAutoIdType())
        .Set("spname", "VARCHAR(255) NOT NULL")
        .Set("bgpimg", "text NOT NULL")
        .Set("price", "varchar(30) NULL")
        .Set("way", "INT(2) NOT NULL")
        .Set("spimgs", "TEXT NOT NULL")
        .Set("spword", "TEXT NULL")
        .Set("sptime", SqlTypeWithDefault("LONG", "0"))
        .Set("spstate", SqlTypeWithDefault("INT(2)", "0"));
    // live_sps alone passes a unique column, spname. Every other table passes noUnique.
    texts.insert(BuildCreateTable(columns, "live_sps", CSqlColumnList().Add("spname")));
    columns.Clear();

    columns.Set("_id", SqlAutoIdType())
        .Set("juday", SqlTypeWithDefault("LONG", "0"))
        .Set("juindex", SqlTypeWithDefault("INT(2)", "1"))
        .Set("juname", "VARCHAR(120) NOT NULL")
        .Set("jujson", "TEXT NOT NULL")
        .Set("justate", SqlTypeWithDefault("INT(2)", "0"));
    texts.insert(BuildCreateTable(columns, "live_ju", noUnique));
    columns.Clear();

    columns.Set("_id", SqlAutoIdType())
        .Set("txName", "VARCHAR(50) NOT NULL")
        .Set("tx", "text NOT NULL")
        .Set("px", SqlTypeWithDefault("INT(2)", "1"));
    texts.insert(BuildCreateTable(columns, "live_tx", noUnique));
    columns.Clear();

    columns.Set("_id", SqlAutoIdType())
        .Set("eduname", "VARCHAR(120) NOT NULL")
        .Set("edujson", "text NOT NULL")
        .Set("edutime", SqlTypeWithDefault("LONG", "0"))
        .Set("edustate", SqlTypeWithDefault("INT(2)", "0"));
    texts.insert(BuildCreateTable(columns, "live_edu", noUnique));
    columns.Clear();

    return {texts.begin(), texts.end()};
}

void CreateLiveSchema() {
    // In one transaction: on its own each statement is a commit that waits for the disk, and five
    // of them made the first start several times slower than every later one. A table that
    // exists fails its statement alone, as before. When the commit cannot be made, the statements
    // run one by one after all.
    const std::vector<std::string> texts = BuildLiveSchemaTexts();
    if (g_liveDatabase.Execute("BEGIN") == SQLITE_OK) {
        for (const std::string& text : texts)
            g_liveDatabase.Execute(text);
        if (g_liveDatabase.Execute("COMMIT") == SQLITE_OK)
            return;
        // ROLLBACK ends the open transaction, so the one-by-one pass runs outside it and remakes
        // any table the failed transaction undid.
        g_liveDatabase.Execute("ROLLBACK");
    }
    for (const std::string& text : texts)
        g_liveDatabase.Execute(text);
}

int StartLiveDatabase() {
    const int result = OpenLiveDatabase();
    s_startFailure = CSqlFailure::NONE;
    // Only a failed open is classified here. A just-created file needs no version read.
    if (result == DB_OPEN_FAILED) {
        s_startFailure = CSqlFailure::CANNOT_OPEN;
    } else if (result == DB_OPEN_CREATED) {
        CreateLiveSchema();
    } else {
        // Opening reads nothing; the version is the first read of the file. A refused read is no
        // empty database: running the schema pass then would wait on every statement of it.
        const int32_t version = g_liveDatabase.ReadSchemaVersion();
        s_startFailure = g_liveDatabase.GetLastFailure();
        // A readable version of 0 means tables may be missing. The schema pass runs, and
        // statements for tables that already exist fail without effect.
        if (s_startFailure == CSqlFailure::NONE && version < 1) {
            CreateLiveSchema();
            g_liveDatabase.WriteSchemaVersion();
        }
    }
    return result;
}

CSqlFailure GetLiveDatabaseStartFailure() {
    return s_startFailure;
}

std::string DescribeLiveDatabaseStartFailure() {
    // Only these four failures produce a start dialog. NONE, BUSY and any other value return empty
    // text.
    switch (s_startFailure) {
    case CSqlFailure::CANNOT_OPEN:
    case CSqlFailure::CORRUPT:
    case CSqlFailure::NO_DATABASE:
    case CSqlFailure::OTHER:
        break;
    default:
        return std::string();
    }
    // CORRUPT gets its own reason, and the other three share one. The message names the file's
    // path.
    const std::string reason = s_startFailure == CSqlFailure::CORRUPT ? "数据库文件已损坏，无法读取"
                                                                      : "数据库文件无法打开或读取";
    return reason + ":\n" + g_liveDatabase.GetPath() +
           "\n直播间可照常使用，但题目、游戏局、课程、商品和表情数据暂不可用。";
}

std::string DescribeDatabaseFailure(CSqlFailure failure) {
    switch (failure) {
    case CSqlFailure::BUSY:
        return "数据库正被其他程序占用，请稍后再试";
    case CSqlFailure::READ_ONLY:
        return "数据库文件为只读，无法保存修改";
    case CSqlFailure::CORRUPT:
        return "数据库文件已损坏，无法读写";
    case CSqlFailure::FULL:
        return "磁盘已满，数据库无法写入";
    case CSqlFailure::CANNOT_OPEN:
        return "数据库文件无法读写";
    case CSqlFailure::NO_DATABASE:
        return "数据库未能打开";
    default:
        return std::string();
    }
}

void CloseLiveDatabase() {
    g_liveDatabase.Close();
    ShutdownSqlite();
}

bool RunLiveTransaction(const std::function<bool()>& writes) {
    // When BEGIN fails nothing has started, so the writes are never called.
    if (g_liveDatabase.Execute("BEGIN") != 0)
        return false;
    // When writes() returns false, the && skips COMMIT. Either failure falls through to the
    // rollback.
    if (writes() && g_liveDatabase.Execute("COMMIT") == 0)
        return true;
    // The failure is read before ROLLBACK and restored after it. Otherwise the rollback's own
    // result would replace the reason the writes or the commit failed.
    const CSqlFailure failure = g_liveDatabase.GetLastFailure();
    g_liveDatabase.Execute("ROLLBACK");
    g_liveDatabase.SetLastFailure(failure);
    return false;
}
