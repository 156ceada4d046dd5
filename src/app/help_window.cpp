/*
 * Shows a local HTML guide in a QTextBrowser that handles link clicks itself. Local or relative
 * links are resolved against the page currently shown and open in the browser. Any other link goes
 * to the supplied opener, or nowhere if none was given.
 */
#include "app/help_window.h"

#include <QTextBrowser>
#include <QVBoxLayout>

HelpWindow::HelpWindow(const QString& guidePath, UrlOpener openExternal, QWidget* parent)
    : QDialog(parent), browser_(new QTextBrowser), openExternal_(std::move(openExternal))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Kelvara Help"));
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    // Links inside the guide stay here; everything else leaves the program.
    browser_->setOpenLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    browser_->setSource(QUrl::fromLocalFile(guidePath));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(760, 640);
}

void HelpWindow::followLink(const QUrl& url)
{
    // A relative link such as "#saving" or "other.html" resolves against the current source, so it
    // stays inside the guide's folder.
    if (url.isLocalFile() || url.isRelative())
        browser_->setSource(browser_->source().resolved(url));
    else if (openExternal_)
        openExternal_(url);
}
