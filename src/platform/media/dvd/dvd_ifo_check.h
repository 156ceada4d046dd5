#pragma once
// Checks of a DVD's information files (VIDEO_TS.IFO, VTS_nn_0.IFO and their
// .BUP backups) made before libdvdnav sees the disc. libdvdread and libdvdnav
// trust what these files say: damage would bring the program down instead
// of being refused.
//
// Two stages. Before libdvdread parses a file, its raw bytes are checked for
// program chains and command lists that run past its end (libdvdread frees
// such a command list twice, and leaves a chain outside the file out of its
// table for libdvdnav to follow). After parsing, the tables are checked for
// the numbers libdvdnav uses as indexes without checking them: the titles'
// title sets and chapters, the part-of-title table's chains and programs,
// each chain's program map and cell table, and the title map's sectors.
//
// Files are read through libdvdread's own file access, so a VIDEO_TS folder
// and a disc image are checked alike. Every answer is a reason to be shown
// after the disc's path: "VTS_01_0.IFO is damaged (...)".
extern "C" {
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_types.h>
}

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// Whether every program chain libdvdread reads from this IFO or BUP file
// (first play, menus, titles), its command list and the title search
// table's header lie inside the file.
// Bytes that are not a video manager or title set information file pass:
// libdvdread refuses those itself.
bool DvdIfoChainsFit(const QByteArray& ifo);

// The first information file of the disc open in `reader` that fails
// DvdIfoChainsFit or cannot be read as far as it claims to reach, as a
// reason ("VTS_01_0.BUP is damaged (a table lies outside it)"); nullopt when
// all pass. A file the disc does not have is left to libdvdread.
std::optional<QString> FindDamagedDvdIfo(dvd_reader_t* reader);
// The same for the disc at `disc` (a VIDEO_TS folder, the folder holding
// it, or a disc image); nullopt also when libdvdread cannot open it.
std::optional<QString> FindDamagedDvdIfo(const QString& disc);

// What in the parsed video manager and title sets (title set n at
// titleSets[n - 1]) libdvdnav would follow out of its table, as a reason
// ("VTS_01_0.IFO is damaged (...)"); nullopt when nothing is.
std::optional<QString> FindDvdNavigationDamage(const ifo_handle_t& manager,
                                               const std::vector<const ifo_handle_t*>& titleSets);

// Whether libdvdread finds VIDEO_TS.IFO or VIDEO_TS.BUP in the disc.
bool DvdHasVideoManager(dvd_reader_t* reader);

// For a disc image: the first of the disc's files that lies (partly) past
// the image's end, as a reason ("the image is truncated (VTS_01_1.VOB lies
// past its end)"); nullopt when all of them are there.
std::optional<QString> FindTruncatedDvdFile(dvd_reader_t* reader);
