#pragma once

// Whether a shared library whose path contains name (such as "libmpv.so") is mapped into this
// process: for tests of what is loaded only on first use.
bool libraryMapped(const char* name);
