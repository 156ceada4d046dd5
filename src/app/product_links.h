#pragma once
// The maker's addresses used by the Help menu and the About box.
#include <QString>
#include <QUrl>

inline const QString kHomePage = QStringLiteral("https://www.zelt.example/kelvara/");
inline const QString kSupportAddress = QStringLiteral("support@zelt.example");

// A "mailto:" address of the support with the given subject.
inline QUrl SupportMail(const QString& subject)
{
    return QUrl(QStringLiteral("mailto:%1?subject=%2")
                    .arg(kSupportAddress, QString::fromUtf8(QUrl::toPercentEncoding(subject))));
}
