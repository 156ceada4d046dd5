#pragma once
// A check of a DVD's information files (VIDEO_TS.IFO, VTS_nn_0.IFO and their
// .BUP backups) before libdvdread reads them. Two kinds of damage would bring
// the program down instead of being refused: libdvdread frees a program
// chain's command list twice when the list runs past the end of its file,
// and libdvdnav follows a chain that lies outside its file (which libdvdread
// leaves out). The check finds both first. Everything else about a damaged
// IFO is left to libdvdread, which refuses it cleanly.
#include <QByteArray>
#include <QString>
#include <optional>

// Whether every program chain libdvdread reads from this IFO or BUP file
// (first play, menus, titles), its command list, and the title search
// table's header lie inside the file.
// Bytes that are not a video manager or title set information file pass:
// libdvdread refuses those itself.
bool DvdIfoChainsFit(const QByteArray& ifo);

// The name of the first information file in `folder` (or its VIDEO_TS
// folder) that fails DvdIfoChainsFit; nullopt when all pass. A file
// that cannot be read is left to libdvdread.
std::optional<QString> FindDamagedDvdIfo(const QString& folder);
