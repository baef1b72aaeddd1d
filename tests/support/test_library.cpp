// A small library for the shared library's tests: it hands out one function, and, built with
// PLUMVANE_TEST_LIBRARY_UNRESOLVED, it also calls a function that no library defines, so that
// opening it can only fail where every symbol is resolved at the open.

extern "C" {

#ifdef PLUMVANE_TEST_LIBRARY_UNRESOLVED
int plumvane_test_nowhere(int value);

int plumvane_test_call_nowhere(int value) {
    return plumvane_test_nowhere(value);
}
#endif

int plumvane_test_add_one(int value) {
    return value + 1;
}

} // extern "C"
