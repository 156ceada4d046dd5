#pragma once
// Help > "Content": the user guide in a window of the program's own, so it
// opens on any machine, with or without a desktop browser. Links to other
// sites and mail addresses go to the desktop's handlers.
#include <QDialog>
#include <QUrl>
#include <functional>

class QTextBrowser;

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    using UrlOpener = std::function<void(const QUrl&)>;
    HelpWindow(const QString& guidePath, UrlOpener openExternal, QWidget* parent = nullptr);

    QTextBrowser* browser() const { return browser_; }

private:
    void followLink(const QUrl& url);

    QTextBrowser* browser_;
    UrlOpener openExternal_;
};
