#pragma once
// Inputs are opened only when they are regular files. A FIFO named clip.avi
// would block the opening for ever, a link to /dev/zero would never end, and
// neither has a size that means anything.
#include <QString>

// Raises KelvaraError "<path>: <cause>" unless `path` (links followed) is a
// regular file: "No such file or directory", "Is a directory", or "not a
// regular file" for a device, FIFO or socket. Never opens the file.
void RequireRegularFile(const QString& path);
