/*
 * Before the base spin box validates or parses text, any '.' or ',' typed in the number part
 * becomes the locale's decimal mark. The locale is also kept free of group separators, both at
 * construction and after each locale change.
 */
#include "platform/ui/decimal_spin_box.h"

#include <QEvent>

DecimalSpinBox::DecimalSpinBox(QWidget* parent) : QDoubleSpinBox(parent)
{
    useLocaleWithoutGroups();
}

void DecimalSpinBox::useLocaleWithoutGroups()
{
    QLocale numbers = locale();
    const QLocale::NumberOptions wanted = QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator;
    // Returning early when both options are already set matters because setLocale sends a
    // LocaleChange event, and changeEvent would otherwise call this again without end.
    if ((numbers.numberOptions() & wanted) == wanted)
        return;
    numbers.setNumberOptions(numbers.numberOptions() | wanted);
    setLocale(numbers);
}

void DecimalSpinBox::changeEvent(QEvent* event)
{
    QDoubleSpinBox::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        useLocaleWithoutGroups();
}

QString DecimalSpinBox::withLocaleMark(const QString& text) const
{
    // Only the number: a prefix or suffix (" mm") keeps its own characters.
    const qsizetype start = text.startsWith(prefix()) ? prefix().size() : 0;
    const qsizetype end = text.size() - (text.endsWith(suffix()) ? suffix().size() : 0);
    // When there is nothing between prefix and suffix, for example text that is only the prefix,
    // it is returned as it is.
    if (end <= start)
        return text;
    const QString mark = locale().decimalPoint();
    QString number = text.mid(start, end - start);
    // With ',' as the mark, "1.5" becomes "1,5", and the ',' pass is skipped because it is the
    // mark itself.
    for (const QChar typed : {QLatin1Char('.'), QLatin1Char(',')})
        if (mark != typed)
            number.replace(typed, mark);
    return text.left(start) + number + text.mid(end);
}

QValidator::State DecimalSpinBox::validate(QString& input, int& position) const
{
    QString normalised = withLocaleMark(input);
    const QValidator::State state = QDoubleSpinBox::validate(normalised, position);
    // Rejected input is left as typed, so the editor is never rewritten with text it refuses.
    if (state != QValidator::Invalid)
        input = normalised;
    return state;
}

double DecimalSpinBox::valueFromText(const QString& text) const
{
    return QDoubleSpinBox::valueFromText(withLocaleMark(text));
}
