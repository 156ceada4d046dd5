#pragma once
// "Save frames": every captured frame written as a picture file of the
// format the user picks, named from the typed name or from the captions.
// The naming rules are plain functions; saveFrames runs the whole command.
#include "platform/image/save_options.h"

#include "platform/ui/dialogs.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class EditorFrames;
class ProgressBar;
struct AppSettings;

// The save dialog's format list; entry n (1-based) is FilterIndex n.
struct SaveFormatEntry {
    const char* text;
    const char* extension; // with its dot
};
extern const std::array<SaveFormatEntry, 13> kSaveFormatEntries;

// The dialog's filter texts, "JPEG Bitmap (JPG) (*.jpg)" and so on.
QStringList saveFormatFilters();

// How the chosen path names the files.
struct SaveNaming {
    QString folder;    // with its trailing separator
    QString name;      // file name without folder and extension
    QString extension; // lower case, with its dot
    bool numbered;     // the name differs from the first caption
};

// Splits the chosen path. A name typed without a picture extension (captions
// hold dots of their own) gets the one of the chosen format entry
// (filterIndex, 1-based).
SaveNaming namingFor(const QString& chosenPath, const QString& firstCaption, int filterIndex);

// Target of frame index (0-based): folder + name + "[" + (index + 1) + "]" +
// extension when numbered, else folder + caption + extension.
QString targetPath(const SaveNaming& naming, int index, const QString& caption);

// Runs the save dialog for request, showing preview; "Advanced" edits options.
using ImageSaveChooser = std::function<std::optional<SaveFileAnswer>(const SaveFileRequest& request,
                                                                     const QImage& preview, ImageSaveOptions& options)>;

// The program's picture save dialog (ImageSaveDialog) over parent.
ImageSaveChooser imageSaveDialogChooser(QWidget* parent);

// The whole command: asks for the name (through choose, or the plain
// Dialogs::saveFile when choose is empty), writes each existing frame with
// settings.resolution dpi and the writer options, asks before replacing a
// file, drives the progress bar and the busy cursor. Updates
// settings.filterIndex. Errors of the writer go to the error box and end the run.
// It runs as a job of `window` (see RunningJob): Stop or Escape there ends it
// after the file being written, keeping the files saved so far.
void saveFrames(EditorFrames& frames, AppSettings& settings, Dialogs& dialogs, ProgressBar& progress,
                ImageSaveOptions& options, const ImageSaveChooser& choose = {}, QWidget* window = nullptr);
