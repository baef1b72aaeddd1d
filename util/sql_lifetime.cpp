#include "util/sql_lifetime.h"

#include "util/versioned_database.h"

#include <mutex>

#include <sqlite3.h>

namespace {

struct CSqlLifetimeState {
    std::mutex mutex;
    int connections = 0;
    int statements = 0;
    bool shutdownPending = false;
};

// Never destroyed: connections held by program-wide objects are released during exit, after
// function-local statics made later would already be gone.
CSqlLifetimeState& GetState() {
    static auto* state = new CSqlLifetimeState;
    return *state;
}

// Called with the mutex held.
void ShutdownIfIdle(CSqlLifetimeState& state) {
    if (state.shutdownPending && state.connections == 0 && state.statements == 0) {
        state.shutdownPending = false;
        sqlite3_shutdown();
    }
}

} // namespace

void NoteSqlConnectionOpened() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    ++state.connections;
    // A connection opened after the request belongs to a new session of use.
    state.shutdownPending = false;
}

void NoteSqlConnectionClosed() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    --state.connections;
    ShutdownIfIdle(state);
}

void NoteSqlStatementPrepared() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    ++state.statements;
}

void NoteSqlStatementFinalized() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    --state.statements;
    ShutdownIfIdle(state);
}

void ShutdownSqlite() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    state.shutdownPending = true;
    ShutdownIfIdle(state);
}
