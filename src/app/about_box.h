#pragma once
// TAboutForm: the About box with the product name, version and the two links
// (home page, information request by e-mail).
#include <QDialog>
#include <QUrl>
#include <functional>

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    using UrlOpener = std::function<void(const QUrl&)>;
    TAboutForm(UrlOpener openUrl, QWidget* parent = nullptr);

private:
    UrlOpener openUrl_;
};
