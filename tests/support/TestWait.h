#pragma once

#include <functional>

// Runs the Qt event loop until condition holds or timeoutMs of real time have passed; returns
// whether the condition holds. Deferred deletions are carried out on the way.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
