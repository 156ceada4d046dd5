#pragma once
// A field for a decimal number (seconds, millimetres, a gamma) as people type
// it: the decimal mark of the field's locale, or the other one of '.' and ','
// (a keypad's key, the habit of another desktop). Neither is ever read as a
// group separator, so "1.5" under a decimal-comma locale is 1,5 and never 15.
// The field shows its number in its locale, without group separators, and the
// mark typed turns into the locale's own as the user types.
#include <QDoubleSpinBox>

class DecimalSpinBox : public QDoubleSpinBox {
public:
    explicit DecimalSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& position) const override;
    double valueFromText(const QString& text) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void useLocaleWithoutGroups();
    // `text` with the decimal marks of its number part as the locale writes them.
    QString withLocaleMark(const QString& text) const;
};
