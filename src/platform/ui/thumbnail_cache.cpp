/*
 * Keeps pictures in a list ordered by last use, with a hash from each key to its list node, so
 * lookups, moves to the front and removals need no search. put evicts from the back of the list
 * until the new picture's bytes fit the budget.
 */
#include "platform/ui/thumbnail_cache.h"

QImage ThumbnailCache::get(const QString& key, const std::function<QImage()>& make)
{
    if (const auto found = where_.constFind(key); found != where_.cend()) {
        // splice relinks the node without copying it, so the iterator stored in where_ stays
        // valid.
        entries_.splice(entries_.begin(), entries_, *found);
        return entries_.front().second;
    }
    QImage picture = make();
    put(key, picture);
    return picture;
}

void ThumbnailCache::put(const QString& key, const QImage& picture)
{
    remove(key);
    const qint64 size = picture.sizeInBytes();
    if (size > budget_)
        return;
    dropOldestUntilFits(size);
    entries_.emplace_front(key, picture);
    where_.insert(key, entries_.begin());
    bytes_ += size;
}

void ThumbnailCache::remove(const QString& key)
{
    const auto found = where_.find(key);
    if (found == where_.end())
        return;
    bytes_ -= (*found)->second.sizeInBytes();
    entries_.erase(*found);
    where_.erase(found);
}

void ThumbnailCache::clear()
{
    entries_.clear();
    where_.clear();
    bytes_ = 0;
}

void ThumbnailCache::dropOldestUntilFits(qint64 incoming)
{
    while (!entries_.empty() && bytes_ + incoming > budget_) {
        bytes_ -= entries_.back().second.sizeInBytes();
        where_.remove(entries_.back().first);
        entries_.pop_back();
    }
}
