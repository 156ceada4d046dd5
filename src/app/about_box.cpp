#include "app/about_box.h"

#include "app/app_icon.h"
#include "app/product_links.h"
#include "platform/ui/link_label.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The opener is kept as a member because the link lambdas run long after construction and reach it
// through this.
TAboutForm::TAboutForm(UrlOpener openUrl, QWidget* parent) : QDialog(parent), openUrl_(std::move(openUrl))
{
    // The debug hooks' --window option finds this dialog by this object name.
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);

    auto* name = new QLabel(QStringLiteral("Kelvara"), this);
    QFont nameFont = name->font();
    // The name is 1.8 times the label's default point size, so 9 pt becomes 16.2 pt.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.8);
    nameFont.setBold(true);
    name->setFont(nameFont);

    auto* version = new QLabel(QStringLiteral("Version 7.7"), this);
    auto* about = new QLabel(QStringLiteral("Grabs still frames from video, DVD and camera,\n"
                                            "edits them and turns them into GIF animations\n"
                                            "and AVI slide shows."),
                             this);
    auto* copyright = new QLabel(QStringLiteral("Copyright \u00A9 Zelt"), this);

    auto* homePage = new LinkLabel(kHomePage, this);
    homePage->setObjectName(QStringLiteral("lbHomePage"));
    auto* mail = new LinkLabel(kSupportAddress, this);
    mail->setObjectName(QStringLiteral("lbMail"));
    connect(homePage, &LinkLabel::activated, this, [this] { openUrl_(QUrl(kHomePage)); });
    connect(mail, &LinkLabel::activated, this,
            [this] { openUrl_(SupportMail(QStringLiteral("Information request"))); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(version);
    text->addSpacing(8);
    text->addWidget(about);
    text->addSpacing(8);
    text->addWidget(homePage);
    text->addWidget(mail);
    text->addSpacing(8);
    text->addWidget(copyright);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    top->addLayout(text, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // The dialog takes its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
