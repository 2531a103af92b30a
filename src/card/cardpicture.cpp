// The card's picture and the full-size picture window.

#include "bases/record.h"
#include "card/cardstate.h"
#include "card/pictures.h"
#include "card/picturewindow.h"
#include "platform/prompts.h"
#include "shell/mainwindow.h"
#include "shell/shellstate.h"
#include "shell/widgets.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

// Chooses which of the record's pictures to show from the card flags. If several flags are set,
// the later test wins: schema over picture 2 over picture 1. Picture 1 stretches only when
// CheckBox3 is unchecked, while picture 2 and the schema always stretch. The schema path is used
// as stored, not joined to the pictures folder.
void TForm1::showChosenPicture(const CollectionRecord &r)
{
    auto *image = ctl<QLabel>(QStringLiteral("Image1"));
    QString path;
    if (card::ShowPicture1) {
        path = joinPicturePath(shell::PicturesPath, r.text(QStringLiteral("Picture1")));
        image->setProperty("stretch", !ctl<QCheckBox>(QStringLiteral("CheckBox3"))->isChecked());
    }
    if (card::ShowPicture2) {
        path = joinPicturePath(shell::PicturesPath, r.text(QStringLiteral("Picture2")));
        image->setProperty("stretch", true);
    }
    if (card::ShowSchema) {
        path = r.text(QStringLiteral("Schema2"));
        image->setProperty("stretch", true);
    }
    card::CurrentPicturePath = path;

    // Clears the label, the full-size window and the hint first, so a missing or unreadable file
    // leaves nothing of the previous record.
    image->clear();
    if (Form4)
        Form4->clearPicture();
    ui::setHint(image, QString());

    // "Is a file": the picture folder itself (an empty field) is no picture.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        if (Form4)
            Form4->hide();
        return;
    }
    const PictureFormat format = pictureFormat(path);
    // An unknown format returns silently. An unreadable picture beeps, and only a JPEG also shows
    // a prompt.
    if (format == PictureFormat::None)
        return;
    QImageReader reader(path, pictureReaderFormat(format));
    const QImage picture = reader.read();
    if (picture.isNull()) {
        prompts::beep();
        if (format == PictureFormat::Jpeg)
            prompts::message(QStringLiteral("2"));
        return;
    }
    const QPixmap full = QPixmap::fromImage(picture);
    // Shows the full pixmap when it already has the fitted size, else a smooth scaled copy. The
    // full-size window always gets the unscaled picture.
    const QSize shown = fittedPictureSize(full.size(), image->size(), image->property("stretch").toBool());
    image->setPixmap(shown == full.size() ? full : full.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    if (Form4) {
        Form4->setPicture(full);
        Form4->setWindowTitle(path);
    }
    ui::setHint(image, path);
}

void TForm1::Image1DblClick()
{
    // With no full-size window the double click does nothing.
    if (Form4) {
        Form4->show();
        Form4->raise();
    }
}
