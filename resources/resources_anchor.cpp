// The library's resource objects are added by qt_add_resources; this keeps the library
// non-empty so every toolchain makes an archive for it.
int g_plumvaneResourcesAnchor = 0;
