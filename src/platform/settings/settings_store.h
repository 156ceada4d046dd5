#pragma once
// The program's persisted options: an INI file under the user's XDG config
// folder, one section per key of the original layout ("Options" for the
// AppSettings, "Setup" for the AVI Creator). Values are 32-bit integers (a
// value that is missing or not a decimal number yields the caller's default)
// or, for the AVI Creator's colour, a text.
//
// The file is written by sync() (and at destruction when changes were made
// without a sync) like every output of the program: to a temporary name, flushed,
// then renamed over the old file, so it is never left half-written and a
// failure names its cause.
#include "platform/settings/app_settings.h"

#include <QMap>
#include <QString>
#include <cstdint>

class SettingsStore {
public:
    // The file lives at <XDG config>/Zelt/Kelvara 7.7.ini unless a path is given.
    explicit SettingsStore(const QString& filePath = defaultFilePath());
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    static QString defaultFilePath();
    QString filePath() const;

    // Reads section/name as a decimal integer (surrounding blanks allowed);
    // missing, empty or non-numeric values give `fallback`.
    int32_t readInteger(const QString& section, const QString& name, int32_t fallback) const;
    void writeInteger(const QString& section, const QString& name, int32_t value);

    // Reads section/name as a text; missing or empty gives `fallback`.
    QString readText(const QString& section, const QString& name, const QString& fallback) const;
    void writeText(const QString& section, const QString& name, const QString& value);

    // The five "Options" values; RateTime is stored as RateTime100.
    AppSettings readAppSettings() const;
    void writeAppSettings(const AppSettings& settings);

    // Writes the pending changes over what the file holds now. Returns
    // "<file>: <reason>" when the file cannot be written, empty when it was.
    QString sync();

private:
    QString value(const QString& key) const;

    QString path_;
    QMap<QString, QString> stored_;         // "Section/Name" -> value, as the file held it
    QMap<QString, QString> changes_;        // "Section/Name" -> value, not yet written
    bool unsynced_ = false;                 // changes made since the last sync
};

// RateTime in seconds from its stored hundredths, and back (truncated toward
// zero; a hair of tolerance keeps 12.34 s from turning into 1233).
double RateTimeFromStored(int32_t rateTime100);
int32_t RateTimeToStored(double rateTime);
