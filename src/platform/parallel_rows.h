#pragma once
// Splits a picture's rows into bands and runs them on the cores at once, for
// pixel loops whose rows do not depend on each other.
#include <functional>

// Calls body(firstRow, endRow) for bands that together cover [0, rows) once;
// the calling thread takes a band itself and returns when every band is done.
// Small jobs (fewer than minRowsPerBand rows a core) run on the calling thread
// alone, where starting a worker would cost more than it saves. A band whose
// worker cannot be started at once (the shared pool is busy) also runs on the
// calling thread, so this never waits for unrelated work. body must not throw.
void ForEachRowBand(int rows, int minRowsPerBand, const std::function<void(int, int)>& body);
