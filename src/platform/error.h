#pragma once
// The program's one error family. A KelvaraError carries the fixed text the
// user sees; windows catch it at the handler and show it in the error box.
#include <QString>
#include <stdexcept>

class KelvaraError : public std::runtime_error {
public:
    explicit KelvaraError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    explicit KelvaraError(const char* message) : KelvaraError(QString::fromUtf8(message)) {}

    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};
