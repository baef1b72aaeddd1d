/*
 * Holds the single-instance lock in one program-wide mapped file, which each acquire reopens.
 */
#include "app/instance_lock.h"

CMappedFile g_instanceLock;

bool AcquireInstanceLock(const std::string& lockPath) {
    g_instanceLock.Close();
    return g_instanceLock.Open(lockPath);
}
