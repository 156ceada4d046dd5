/*
 * Pure helpers for the capture window: building the date format from a locale pattern, joining the
 * stamp text and painting it.
 */
#include "capture/capture_rules.h"

#include <QPainter>
#include <algorithm>
#include <vector>

QString CaptureDateFormat(const QString& shortFormat)
{
    struct Field {
        QChar letter;
        const char* format;
        qsizetype position;
    };
    std::vector<Field> fields{{QLatin1Char('d'), "dd", shortFormat.indexOf(QLatin1Char('d'))},
                              {QLatin1Char('M'), "MM", shortFormat.indexOf(QLatin1Char('M'))},
                              {QLatin1Char('y'), "yyyy", shortFormat.indexOf(QLatin1Char('y'))}};
    // A format that lacks a field keeps day, month, year for what it lacks.
    for (Field& field : fields)
        if (field.position < 0)
            field.position = shortFormat.size() + (&field - fields.data());
    // The sort is stable, but positions never tie: those found are distinct indexes, and those
    // added lie past the end.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const Field& a, const Field& b) { return a.position < b.position; });
    QStringList parts;
    for (const Field& field : fields)
        parts << QString::fromLatin1(field.format);
    return parts.join(QLatin1Char('.'));
}

QString StampText(const QString& date, const QString& time, bool addDate, bool addTime)
{
    if (addDate && addTime)
        return date + QLatin1Char(' ') + time;
    // With neither box ticked the stamp is empty, and DrawStamp then draws nothing.
    return addDate ? date : addTime ? time : QString();
}

void DrawStamp(QImage& picture, const QString& text)
{
    // An empty text or a null picture leaves the picture untouched and opens no painter.
    if (text.isEmpty() || picture.isNull())
        return;
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}
