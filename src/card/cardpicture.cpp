#include "bases/record.h"
#include "card/cardstate.h"
#include "card/pictures.h"
#include "shell/mainwindow.h"
#include "shell/shellstate.h"
#include "shell/widgets.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>

void TForm1::showChosenPicture(const CollectionRecord &r)
{
    auto *image = ctl<QLabel>(QStringLiteral("Image1"));
    QString path;
    if (card::ShowPicture1)
        path = joinPicturePath(shell::PicturesPath, r.text(QStringLiteral("Picture1")));
    else if (card::ShowPicture2)
        path = joinPicturePath(shell::PicturesPath, r.text(QStringLiteral("Picture2")));
    else if (card::ShowSchema)
        path = r.text(QStringLiteral("Schema2"));
    card::CurrentPicturePath = path;
    ui::setHint(image, QString());
    QPixmap pixmap;
    if (!path.isEmpty() && QFileInfo(path).isFile() && pixmap.load(path)) {
        const QSize box = image->size();
        const bool stretch = card::ShowPicture1 && !ctl<QCheckBox>(QStringLiteral("CheckBox3"))->isChecked();
        if (stretch || pixmap.width() > box.width() || pixmap.height() > box.height())
            pixmap = pixmap.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        image->setPixmap(pixmap);
        ui::setHint(image, path);
    } else {
        image->clear();
    }
}
