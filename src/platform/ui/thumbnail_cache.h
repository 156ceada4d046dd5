#pragma once
// Reduced pictures kept within a fixed number of bytes: when a new one does
// not fit, the least recently used ones are dropped. Keys name the picture's
// source (a file path), so a dropped picture can always be made again.
#include <QHash>
#include <QImage>
#include <QString>
#include <functional>
#include <list>
#include <utility>

class ThumbnailCache {
public:
    explicit ThumbnailCache(qint64 budgetBytes) : budget_(budgetBytes) {}

    // The picture under `key`, made by `make` when it is not kept; a picture
    // larger than the whole budget is handed out without being kept.
    QImage get(const QString& key, const std::function<QImage()>& make);
    // Keeps `picture` under `key` (replacing what was there) as most recent.
    void put(const QString& key, const QImage& picture);
    void remove(const QString& key);
    void clear();

    bool contains(const QString& key) const { return where_.contains(key); }
    qint64 bytes() const { return bytes_; }
    qint64 budget() const { return budget_; }

private:
    using Entry = std::pair<QString, QImage>;

    void dropOldestUntilFits(qint64 incoming);

    std::list<Entry> entries_;  // most recently used first
    QHash<QString, std::list<Entry>::iterator> where_;
    qint64 budget_;
    qint64 bytes_ = 0;
};
