#pragma once
// File > "Recent files": the last ten videos and GIFs opened, newest first,
// kept in the settings file beside the other values (section "Recent"). A
// file that no longer exists is dropped the next time the list is read.
#include <QStringList>

class SettingsStore;

class RecentFiles {
public:
    static constexpr int kMaxFiles = 10;

    explicit RecentFiles(SettingsStore& store) : store_(store) {}

    // Puts `path` (made absolute) first, removing an older entry of it and
    // whatever falls beyond the tenth; the list is written at once.
    void add(const QString& path);
    // The files that still exist, newest first; missing ones leave the list.
    QStringList files();

private:
    QStringList read() const;
    void write(const QStringList& files);

    SettingsStore& store_;
};
