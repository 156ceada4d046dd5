// The preview window's controls and their places; behaviour is in preview_form.cpp.
#include "avi/preview_form.h"
#include "platform/ui/image_view.h"
#include "platform/ui/named.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

void TPreviewForm::buildWindow()
{
    setWindowTitle(QStringLiteral("Preview"));

    view_ = named(new ImageView, "ImageEnView1");
    view_->setBackground(QColor(128, 128, 128));
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setSelectionEnabled(false);
    view_->setFrameShape(QFrame::NoFrame);

    play_ = named(new QPushButton(QStringLiteral("Play")), "btPlay");
    stop_ = named(new QPushButton(QStringLiteral("Stop")), "btStop");
    stop_->setEnabled(false);
    progress_ = named(new QProgressBar, "ProgressBar1");
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(12);

    auto* panel = named(new QWidget, "Panel1");
    panel->setFixedHeight(47);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(play_);
    buttons->addWidget(stop_);
    buttons->addStretch(1);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 4, 0, 0);
    panelLayout->setSpacing(2);
    panelLayout->addLayout(buttons, 1);
    panelLayout->addWidget(progress_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    layout->addWidget(panel);
}
